#include "fido/nodelist_index.h"
