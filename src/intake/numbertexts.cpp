#include "numbertexts.h"
