#include <wx/app.h>
// placeholder until the kiosk window lands
class OstrelFrmApp : public wxApp { public: bool OnInit() override { return false; } };
wxIMPLEMENT_APP(OstrelFrmApp);
