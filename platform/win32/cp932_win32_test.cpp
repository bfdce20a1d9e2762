// Code page 932 conversion through the Windows code page functions keeps the contract of
// every system.
#include "testing/cp932_contract.h"
