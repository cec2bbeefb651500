/*
 * Settles which store the program uses, registering the name only when the choice brought no
 * problem, and reports success.
 */
#include "dialogs/storechoice.h"

#include "ui/storetext.h"
#include "store/store_conf.h"

#include <wx/msgdlg.h>

bool chooseProgramStore()
{
    const store::StoreChoice choice = store::chooseStore(".");
    if (!choice.problem.empty()) {
        wxMessageBox(fromStore(choice.problem), "Error", wxOK | wxICON_ERROR);
        return false;
    }
    store::useProgramStore(choice.name);
    return true;
}
