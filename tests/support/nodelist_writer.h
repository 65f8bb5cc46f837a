// A writer of nodelist indexes and list files for tests.
#pragma once
