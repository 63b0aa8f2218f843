#include "projectwriter.h"
