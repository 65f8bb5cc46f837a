#include "compose/template.h"
