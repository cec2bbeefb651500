// Compiled with the store's own flags only: it must fail, because the store may not use wx.
#include "store/db.h"

#include <wx/string.h>
