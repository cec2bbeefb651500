#include "ui/htmlprint.h"

#include "domain/printheading.h"
#include "store/connection.h"

#include <wx/control.h>
#include <wx/datetime.h>
#include <wx/dcgraph.h>
#include <wx/dcprint.h>
#include <wx/log.h>
#include <wx/math.h>
#include <wx/printdlg.h>

#include <algorithm>
#include <optional>

#ifdef __WXGTK__
#include <wx/dynlib.h>
#include <wx/gtk/print.h>
#endif

namespace {

/// Screen pixels per inch that the layout assumes, as wx's own HTML printing does.
constexpr double layoutDPI = 96.0;

/// The smallest scale (12 pt text printed at 7 pt) used to keep rows on one line instead of wrapping them.
constexpr double minOneLineScale = 0.6;

/// Parts that fit on a page (a table row, a short table) go to the next page whole rather than cut.
void keepWhole(wxHtmlCell& parent, int pageHeight)
{
    for (wxHtmlCell* cell = parent.GetFirstChild(); cell; cell = cell->GetNext()) {
        if (!cell->GetFirstChild())
            continue;
        if (cell->GetHeight() <= pageHeight)
            cell->SetCanLiveOnPagebreak(false);
        else
            keepWhole(*cell, pageHeight);
    }
}

#ifdef __WXGTK__

// wx has loaded GTK already, so the few calls wx does not wrap are found in the running program.
template <class Function>
Function gtkFunction(const char* name)
{
    return reinterpret_cast<Function>(
        wxDynamicLibrary::RawGetSymbol(wxDynamicLibrary::GetProgramHandle(), name));
}

/// GLib's error record, read for its message.
struct GLibError
{
    unsigned int domain;
    int code;
    char* message;
};

struct ExportJob
{
    wxGtkPrinter* printer;
    wxPrintout* printout;
};

extern "C" {

void exportBegin(GtkPrintOperation* operation, GtkPrintContext* context, void* job)
{
    auto* j = static_cast<ExportJob*>(job);
    j->printer->BeginPrint(j->printout, operation, context);
}

void exportDrawPage(GtkPrintOperation* operation, GtkPrintContext* context, int page, void* job)
{
    auto* j = static_cast<ExportJob*>(job);
    j->printer->DrawPage(j->printout, operation, context, page);
}

void exportEnd(GtkPrintOperation*, GtkPrintContext*, void* job)
{
    static_cast<ExportJob*>(job)->printout->OnEndPrinting();
}
}

/// wx never gives GTK the file of wxPRINT_MODE_FILE and GTK finds its file printer only in the
/// dialog, so a print to a file without the dialog runs wx's GTK printer as GTK's export to PDF.
bool exportToFile(wxPrintout& printout, wxPrintDialogData& data, const wxString& path, wxString& error)
{
    using NewOperation = GtkPrintOperation* (*)();
    using SetSettings = void (*)(GtkPrintOperation*, GtkPrintSettings*);
    using SetExportFile = void (*)(GtkPrintOperation*, const char*);
    using Run = int (*)(GtkPrintOperation*, int action, void* parent, GLibError** error);
    using Connect = unsigned long (*)(void* instance, const char* signal, void (*handler)(), void* data,
                                      void* destroy, int flags);
    using Unref = void (*)(void*);
    using FreeError = void (*)(GLibError*);
    const auto newOperation = gtkFunction<NewOperation>("gtk_print_operation_new");
    const auto setSettings = gtkFunction<SetSettings>("gtk_print_operation_set_print_settings");
    const auto setExportFile = gtkFunction<SetExportFile>("gtk_print_operation_set_export_filename");
    const auto run = gtkFunction<Run>("gtk_print_operation_run");
    const auto connect = gtkFunction<Connect>("g_signal_connect_data");
    const auto unref = gtkFunction<Unref>("g_object_unref");
    const auto freeError = gtkFunction<FreeError>("g_error_free");
    if (!newOperation || !setSettings || !setExportFile || !run || !connect || !unref || !freeError) {
        error = "GTK's printing is not available";
        return false;
    }
    constexpr int actionExport = 3; // GTK_PRINT_OPERATION_ACTION_EXPORT
    constexpr int resultApply = 1;  // GTK_PRINT_OPERATION_RESULT_APPLY

    data.GetPrintData().ConvertToNative();
    auto* native = static_cast<wxGtkPrintNativeData*>(data.GetPrintData().GetNativeData());
    wxGtkPrinter printer(&data);
    ExportJob job{&printer, &printout};

    GtkPrintOperation* operation = newOperation();
    setSettings(operation, native->GetPrintConfig());
    setExportFile(operation, path.utf8_str());
    connect(operation, "begin-print", reinterpret_cast<void (*)()>(exportBegin), &job, nullptr, 0);
    connect(operation, "draw-page", reinterpret_cast<void (*)()>(exportDrawPage), &job, nullptr, 0);
    connect(operation, "end-print", reinterpret_cast<void (*)()>(exportEnd), &job, nullptr, 0);
    GLibError* failure = nullptr;
    const int result = run(operation, actionExport, nullptr, &failure);
    // wx's GTK printer makes the printer DC in begin-print and never deletes it.
    delete printout.GetDC();
    printout.SetDC(nullptr);
    unref(operation);

    if (failure) {
        error = wxString::FromUTF8(failure->message);
        freeError(failure);
        return false;
    }
    if (result != resultApply || wxPrinter::GetLastError() != wxPRINTER_NO_ERROR) {
        error = "the document could not be printed";
        return false;
    }
    return true;
}

#endif

}

HtmlPrintout::HtmlPrintout(const wxString& html, const wxString& title, const PageHeading& heading)
    : wxPrintout(title), html_(html), heading_(heading)
{
    parser_.SetFS(&fs_);
    parser_.SetStandardFonts(fontPoints);
}

std::unique_ptr<wxDC> HtmlPrintout::drawingDC(wxDC& dc) const
{
#ifdef __WXGTK__
    // GTK's printer DC paints a cell's background over the whole page and loses text drawn on
    // shaded cells; cairo through wxGCDC draws the cells exactly as the screen does.
    if (dc.IsKindOf(wxCLASSINFO(wxPrinterDC)))
        return std::make_unique<wxGCDC>(static_cast<wxPrinterDC&>(dc));
#endif
    wxUnusedVar(dc);
    return nullptr;
}

void HtmlPrintout::OnPreparePrinting()
{
    wxDC* dc = GetDC();
    const std::unique_ptr<wxDC> drawing = drawingDC(*dc);
    wxDC& target = drawing ? *drawing : *dc;

    int ppiX, ppiY;
    GetPPIPrinter(&ppiX, &ppiY);
    int pageWidth, pageHeight;
    GetPageSizePixels(&pageWidth, &pageHeight);
    marginX_ = wxRound(marginMM * ppiX / 25.4);
    marginY_ = wxRound(marginMM * ppiY / 25.4);
    headingY_ = wxRound(headingMM * ppiY / 25.4);
    const double dotsPerUnit = ppiX / layoutDPI;
    const int fitWidth = static_cast<int>((pageWidth - 2 * marginX_) / dotsPerUnit);

    parser_.SetDC(&target);
    cells_.reset(static_cast<wxHtmlContainerCell*>(parser_.Parse(html_)));
    cells_->SetIndent(0, wxHTML_INDENT_ALL, wxHTML_UNITS_PIXELS);
    cells_->Layout(fitWidth);
    // Rows keep to one line as on the screen when the page width allows it after a modest
    // scale-down; text that cannot wrap is always laid out at its own width, then scaled down.
    int width = std::max(fitWidth, std::min(cells_->GetMaxTotalWidth(), static_cast<int>(fitWidth / minOneLineScale)));
    cells_->Layout(width);
    for (int pass = 0; pass < 4 && cells_->GetWidth() > width; ++pass) {
        width = cells_->GetWidth();
        cells_->Layout(width);
    }
    scale_ = dotsPerUnit * fitWidth / width;
    const int pageUnits = static_cast<int>((pageHeight - 2 * marginY_ - 2 * headingY_) / scale_);

    renderer_.SetDC(&target);
    renderer_.SetSize(width, pageUnits);
    renderer_.SetHtmlCell(*cells_);
    keepWhole(*cells_, pageUnits);

    breaks_.clear();
    for (int pos = 0; pos != wxNOT_FOUND; pos = renderer_.FindNextPageBreak(pos))
        breaks_.push_back(pos);
}

bool HtmlPrintout::HasPage(int page)
{
    return page >= 1 && static_cast<size_t>(page) < breaks_.size();
}

void HtmlPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo)
{
    // Until the pages are counted no range is named, so the print dialog offers all pages.
    const int pages = breaks_.empty() ? 0 : static_cast<int>(breaks_.size()) - 1;
    *minPage = 1;
    *maxPage = pages;
    *selPageFrom = pages > 0 ? 1 : 0;
    *selPageTo = pages;
}

bool HtmlPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || !dc->IsOk() || !HasPage(page))
        return false;
    const std::unique_ptr<wxDC> drawing = drawingDC(*dc);
    wxDC& target = drawing ? *drawing : *dc;

    // A preview draws the page on fewer pixels than the printer has dots.
    int pageWidth, pageHeight, dcWidth, dcHeight;
    GetPageSizePixels(&pageWidth, &pageHeight);
    dc->GetSize(&dcWidth, &dcHeight);
    const double toDC = static_cast<double>(dcWidth) / pageWidth;
    target.SetUserScale(toDC * scale_, toDC * scale_);
    target.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    renderer_.SetDC(&target);
    // wx also draws the cell that starts right at the page end; stopping one unit short keeps its edge off.
    renderer_.Render(wxRound(marginX_ / scale_), wxRound((marginY_ + headingY_) / scale_), breaks_[page - 1],
                     breaks_[page] - 1);
    drawHeading(target, toDC, page);
    return true;
}

void HtmlPrintout::drawHeading(wxDC& dc, double toDC, int page) const
{
    int ppiX, ppiY;
    GetPPIPrinter(&ppiX, &ppiY);
    int pageWidth, pageHeight;
    GetPageSizePixels(&pageWidth, &pageHeight);
    dc.SetUserScale(toDC, toDC);
    // A size in printer dots, so the lines look the same whatever the document's scale.
    dc.SetFont(wxFontInfo(wxSize(0, wxRound(headingPoints * ppiY / 72.0))).Family(wxFONTFAMILY_SWISS));
    dc.SetTextForeground(*wxBLACK);
    const int width = pageWidth - 2 * marginX_;

    const wxString header = wxString::FromUTF8(
        printheading::header(heading_.title.utf8_string(), heading_.period.utf8_string()));
    if (!header.empty())
        dc.DrawText(wxControl::Ellipsize(header, dc, wxELLIPSIZE_END, width), marginX_, marginY_);

    const int pages = static_cast<int>(breaks_.size()) - 1;
    const wxString footer
        = wxString::FromUTF8(printheading::footer(heading_.printedDate.utf8_string(), page, pages));
    const wxSize extent = dc.GetTextExtent(footer);
    dc.DrawText(footer, pageWidth - marginX_ - extent.x, pageHeight - marginY_ - extent.y);
}

HtmlPrinter::HtmlPrinter(const wxString& name, wxWindow* parentWindow) : name_(name), parent_(parentWindow) {}

bool HtmlPrinter::PrintText(const wxString& htmltext)
{
    HtmlPrintout printout(htmltext, name_, {title_, period_, wxDateTime::Today().FormatISODate()});
    wxPrintDialogData data(printData_);

#ifdef __WXGTK__
    if (prompt_ == Prompt_Never && printData_.GetPrintMode() == wxPRINT_MODE_FILE
        && !printData_.GetFilename().empty()) {
        wxString error;
        if (exportToFile(printout, data, printData_.GetFilename(), error))
            return true;
        wxLogError("\"%s\" could not be printed to \"%s\": %s.", name_, printData_.GetFilename(), error);
        return false;
    }
#endif

    wxPrinter printer(&data);
    // The print dialog's file chooser reads the files of the working folder, the store's among them.
    std::optional<store::ConnectionPause> pause;
    if (prompt_ == Prompt_Always)
        pause.emplace();
    if (!printer.Print(parent_, &printout, prompt_ == Prompt_Always)) {
        if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
            wxLogError("\"%s\" could not be printed.", name_);
        return false;
    }
    printData_ = printer.GetPrintDialogData().GetPrintData();
    return true;
}
