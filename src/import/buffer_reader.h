// Reading the mails of a ZConnect mail buffer.
#pragma once
