#include "formatcheck.h"
