#ifndef BVRTEXTID_H
#define BVRTEXTID_H

// Ids of the user-visible texts; the value is the index of the text inside a
// language block. 10 and 33 are unused.
enum class BVRTextId : int {
    InfoTitle = 0,
    ErrorEncrypted = 1,
    ErrorOpen = 2,
    OpenFileTitle = 3,
    FilterAllSupported = 4,
    FilterPdf = 5,
    FilterDjvu = 6,
    FilterText = 7,
    FilterTiff = 8,
    TextModeNote = 9,
    ZoomToLabel = 11,
    PageNumberLabel = 12,
    FileAlreadyOpened = 13,
    NoTextData = 14,
    EnterPassword = 15,
    Cancel = 16,
    Preferences = 17,
    GoToPage = 18,
    About = 19,
    Exit = 20,
    FitToWidth = 21,
    ZoomTo = 22,
    RotateLeft = 23,
    RotateRight = 24,
    PublisherLabel = 25,
    PublisherName = 26,
    DeveloperLabel = 27,
    DeveloperName = 28,
    ContactsLabel = 29,
    UsedIconsLabel = 30,
    FeedbackRequest = 31,
    FindOnFacebook = 32,
    Loading = 34,
    WhatsNewTitle = 35,
    WelcomeTo = 36,
    NewInThisVersion = 37,
    NewsItem1 = 38,
    NewsItem2 = 39,
    SaveLastPosition = 40,
    FullscreenMode = 41,
    UseTextMode = 42,
    InvertedColors = 43,
    TextModeFont = 44,
    TextEncoding = 45,
    SelectFont = 46,
    SelectEncoding = 47,
    Close = 48,
    TipsAndTricks = 49,
    TipPinchZoom = 50,
    TipDoubleTapSides = 51,
    TipDoubleTapCenter = 52,
    TipScrollOnEdge = 53,
    PageNotShown = 54,
};

// A block holds one slot per id up to the highest one, so every id indexes inside it.
constexpr int BVRTextIdCount = static_cast<int>(BVRTextId::PageNotShown) + 1;
static_assert(BVRTextIdCount == 55, "a language block must hold a slot for every id");

#endif // BVRTEXTID_H
