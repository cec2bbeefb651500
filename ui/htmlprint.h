#pragma once

#include <wx/cmndata.h>
#include <wx/filesys.h>
#include <wx/html/htmprint.h>
#include <wx/html/winpars.h>
#include <wx/print.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class wxWindow;

/// What every printed page says of its document: title and period at the top, print date and page at the bottom.
struct PageHeading
{
    wxString title;
    wxString period;
    wxString printedDate; // YYYY-MM-DD
};

/// An HTML document laid out as on a 96 dpi screen and printed at the printer's resolution:
/// every cell drawn as the screen draws it, a part that fits on a page never split across pages,
/// and a document wider than the page scaled down to the page width instead of cut.
class HtmlPrintout : public wxPrintout
{
public:
    HtmlPrintout(const wxString& html, const wxString& title, const PageHeading& heading = {});

    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;
    bool OnPrintPage(int page) override;

    /// Paper margin on every side.
    static constexpr double marginMM = 15.0;
    /// Point size of normal text before any scaling down.
    static constexpr int fontPoints = 12;
    /// Point size of the header and footer lines, never scaled down.
    static constexpr int headingPoints = 9;
    /// Height kept for the header above the document and for the footer below it.
    static constexpr double headingMM = 9.0;

private:
    /// The DC to draw on: the printer's own DC is wrapped where it cannot draw what the screen draws.
    std::unique_ptr<wxDC> drawingDC(wxDC& dc) const;
    /// Draws the header and footer of a page, at the printer's resolution scaled to the DC.
    void drawHeading(wxDC& dc, double toDC, int page) const;

    wxString html_;
    PageHeading heading_;
    wxFileSystem fs_;
    wxHtmlWinParser parser_;
    std::unique_ptr<wxHtmlContainerCell> cells_;
    wxHtmlDCRenderer renderer_;
    std::vector<int> breaks_; // the top of every page in layout units, then the document's end
    double scale_ = 1.0;      // printer dots per layout unit: an inch/96 at full size, fewer when scaled down
    int marginX_ = 0; // printer dots
    int marginY_ = 0;
    int headingY_ = 0; // printer dots kept for the header and for the footer
};

/// Prints HTML documents through the platform's printing, for both programs; it stands in for
/// wxHtmlEasyPrinting (same names) and keeps the printer settings between prints like it.
class HtmlPrinter
{
public:
    enum PromptMode
    {
        Prompt_Never,
        Prompt_Always
    };

    explicit HtmlPrinter(const wxString& name = "Printing", wxWindow* parentWindow = nullptr);

    /// Prints the document under the job title GetName(), every page headed by the title and period set
    /// here and footed by today's date and its page number. With the prompt (the default) the
    /// platform's print dialog comes first, all pages offered. Without it the print goes to the
    /// printer in the print data, or, in wxPRINT_MODE_FILE with a file name, into that PDF file.
    /// False when the dialog was cancelled or the document could not be printed (logged).
    bool PrintText(const wxString& htmltext);

    wxPrintData* GetPrintData() { return &printData_; }
    const wxString& GetName() const { return name_; }
    wxWindow* GetParentWindow() const { return parent_; }
    void SetPromptMode(PromptMode mode) { prompt_ = mode; }
    void SetHeading(const wxString& title, const wxString& period)
    {
        title_ = title;
        period_ = period;
    }

private:
    wxString name_;
    wxWindow* parent_;
    wxPrintData printData_;
    wxString title_;
    wxString period_;
    PromptMode prompt_ = Prompt_Always;
};
