# Printing HTML documents into PDF files through the real printing path; the files are read back
# with poppler-utils (pdftotext, pdftoppm).
ostrel_gui_test(print_test print_test.cpp)
