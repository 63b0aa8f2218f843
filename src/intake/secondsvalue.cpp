#include "secondsvalue.h"
