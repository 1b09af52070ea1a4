// A base file that reaches up and outside the standard library.
#include <cstdint>
#include <QString>
#include "core/base/fine.h"
#include "core/model/sketch.h"
#include "resources/string_data.h"
