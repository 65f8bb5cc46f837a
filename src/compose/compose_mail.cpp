#include "compose/compose_mail.h"
