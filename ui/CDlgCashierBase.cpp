// The window base has no behaviour of its own beyond its answers in the header;
// this unit anchors its vtable.
#include "ui/CDlgCashierBase.h"
