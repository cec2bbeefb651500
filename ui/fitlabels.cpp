#include "ui/fitlabels.h"

#include <wx/font.h>
#include <wx/fontenum.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <wx/dynlib.h>
#endif

#include <algorithm>

namespace {

/// The widest line of text in font, in pixels, as label draws it.
int widestLine(const wxWindow& label, const wxString& text, const wxFont& font)
{
    int widest = 0;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        int width = 0, height = 0;
        label.GetTextExtent(lines.GetNextToken(), &width, &height, nullptr, nullptr, &font);
        widest = std::max(widest, width);
    }
    return widest;
}

void fitLabel(wxStaticText& label, double minPoints)
{
    const wxString text = label.GetLabelText();
    const int room = label.GetClientSize().x;
    wxFont font = label.GetFont();
    if (text.empty() || room <= 0 || widestLine(label, text, font) <= room)
        return;
    while (widestLine(label, text, font) > room && font.GetFractionalPointSize() - 0.5 >= minPoints)
        font.SetFractionalPointSize(font.GetFractionalPointSize() - 0.5);
    // A static text may size itself to a new face; the layout's box is the one to keep.
    const wxRect box = label.GetRect();
    label.SetFont(font);
    label.SetSize(box);
}

/// True when every column label of the grid fits its column in font, with the few pixels of margin
/// the grid draws beside a label.
bool columnLabelsFit(const wxGrid& grid, const wxFont& font)
{
    constexpr int margin = 4;
    for (int c = 0; c < grid.GetNumberCols(); ++c) {
        if (widestLine(grid, grid.GetColLabelValue(c), font) + margin > grid.GetColSize(c))
            return false;
    }
    return true;
}

}

wxFont swissFont(int points, wxFontWeight weight, const wxString& face)
{
    const wxString installed = wxFontEnumerator::IsValidFacename(face) ? face : wxString();
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight, false, installed);
}

void fitLabels(wxWindow* root, double minPoints)
{
    for (wxWindow* child : root->GetChildren()) {
        if (child->IsKindOf(wxCLASSINFO(wxStaticText)))
            fitLabel(*static_cast<wxStaticText*>(child), minPoints);
        fitLabels(child, minPoints);
    }
}

void fitColumnLabels(wxGrid& grid, double minPoints)
{
    wxFont font = grid.GetLabelFont();
    while (!columnLabelsFit(grid, font) && font.GetFractionalPointSize() - 0.5 >= minPoints)
        font.SetFractionalPointSize(font.GetFractionalPointSize() - 0.5);
    if (font != grid.GetLabelFont())
        grid.SetLabelFont(font);
}

void useCompactChoices()
{
#ifdef __WXGTK__
    // wx has loaded GTK already; the few style calls wx does not wrap are found in the running program.
    const auto symbol = [](const char* name) {
        return wxDynamicLibrary::RawGetSymbol(wxDynamicLibrary::GetProgramHandle(), name);
    };
    using NewProvider = void* (*)();
    using LoadData = int (*)(void* provider, const char* data, long length, void** error);
    using DefaultScreen = void* (*)();
    using AddProvider = void (*)(void* screen, void* provider, unsigned int priority);
    const auto newProvider = reinterpret_cast<NewProvider>(symbol("gtk_css_provider_new"));
    const auto loadData = reinterpret_cast<LoadData>(symbol("gtk_css_provider_load_from_data"));
    const auto defaultScreen = reinterpret_cast<DefaultScreen>(symbol("gdk_screen_get_default"));
    const auto addProvider = reinterpret_cast<AddProvider>(symbol("gtk_style_context_add_provider_for_screen"));
    if (!newProvider || !loadData || !defaultScreen || !addProvider)
        return;
    void* screen = defaultScreen();
    if (!screen)
        return;
    static const char css[] = "combobox button { min-height: 0; padding-top: 0; padding-bottom: 0; }";
    void* provider = newProvider();
    if (provider && loadData(provider, css, -1, nullptr))
        addProvider(screen, provider, 600); // GTK_STYLE_PROVIDER_PRIORITY_APPLICATION
#endif
}
