/*
 * Only the window's visibility changes; it stays alive, owned elsewhere.
 */
#include "widgets/CustomDocumentWindows.h"

void CustomlDocumentWindow::closeButtonPressed()
{
    setVisible (false);
}
