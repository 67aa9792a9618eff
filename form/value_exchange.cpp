#include "form/value_exchange.h"
