#include "form/value_text.h"
