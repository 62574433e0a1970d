#include "automation/ModFunc.h"
