#include "import/buffer_reader.h"
