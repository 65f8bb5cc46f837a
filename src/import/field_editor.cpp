#include "import/field_editor.h"
