// The console line editor of the interactive import.
#pragma once
