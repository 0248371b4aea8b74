// bvrviewer-pagetext: reads the hidden text of a DjVu document's pages for the reader,
// which runs it so that a file that crashes the library's text decoder ends this
// process only. It answers the requests that arrive on its standard input (see
// BVRDjVuPageText) until the reader closes it.

#include "BVRDjVuPageText.h"

int main()
{
    return BVRDjVuPageText::serve();
}
