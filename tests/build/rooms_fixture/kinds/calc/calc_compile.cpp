// A file named by an exception that no longer includes what the exception names.
#include "kinds/calc/calc_tokens.h"
