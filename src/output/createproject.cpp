#include "createproject.h"
