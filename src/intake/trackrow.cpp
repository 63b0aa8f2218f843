#include "trackrow.h"
