#include "form/calc_form.h"
