// Code page 932 conversion through iconv keeps the contract of every system.
#include "testing/cp932_contract.h"
