#include "tracktable.h"
