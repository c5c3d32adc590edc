#pragma once

class CDomivoApp;
class CMainFrame;
class CStorageDlg;

// At login the program makes the library panel and the progress window and
// hands the panel to the main frame, which places it when it makes its
// panels. Chained after whatever the login hook did before.
void installLibraryPanel(CDomivoApp& app);

// The same steps for one frame (tests call it directly): the library is
// loaded from the working folder's folder table when it is not yet.
CStorageDlg* createLibraryPanel(CMainFrame& frame);

