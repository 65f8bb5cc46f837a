#include "tests/support/nodelist_writer.h"
