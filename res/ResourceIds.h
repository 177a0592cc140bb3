#pragma once

// Every number that names a command, control, window message or resource of the program.
// The numbers are fixed: menus, keys, toolbars and the hand-off all rely on them.
namespace res {

// Resources.
constexpr int IDR_MAINFRAME = 128;  // icon, menu, accelerator table and menu-image toolbar 128
constexpr int IDR_MAIN_MENU = 128;
constexpr int IDR_TRAY_MENU = 130;
constexpr int IDR_DROPDOWN_MENUS = 132;  // popups "Font" and "Favority"
constexpr int IDR_ACCELERATORS = 128;
constexpr int IDR_MAIN_TOOLBAR = 103;
constexpr int IDR_MENU_IMAGES_TOOLBAR = 128;
constexpr int IDB_TOOLBAR_NORMAL = 101;
constexpr int IDB_TOOLBAR_HOT = 102;
constexpr int IDB_MENU_IMAGES = 128;
constexpr int IDB_BAND_BACKGROUND = 132;
constexpr int IDI_MAINFRAME = 128;
constexpr int IDI_TRAY = 130;
constexpr int IDR_ANIMATION = 103;
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_PAGE_SOURCE = 131;
constexpr int IDD_FAVORITE_PANE = 145;

// Strings of the string table that are not commands.
constexpr int AFX_IDS_APP_TITLE = 57344;
constexpr int AFX_IDS_IDLEMESSAGE = 57345;

// Commands.
constexpr int ID_GO_BACK = 32782;
constexpr int ID_GO_FORWARD = 32781;
constexpr int ID_STOP = 32780;
constexpr int ID_REFRESH = 20002;
constexpr int ID_GO_HOME = 32773;
constexpr int ID_GO_SEARCH = 32775;
constexpr int ID_VIEW_SOURCE = 32777;
constexpr int ID_PRINT_PAGE = 32776;
constexpr int ID_TEXT_SIZE = 32778;
constexpr int ID_FAVORITES = 32779;
constexpr int ID_ZOOM_LARGEST = 32783;
constexpr int ID_ZOOM_LARGER = 32784;
constexpr int ID_ZOOM_MEDIUM = 32785;
constexpr int ID_ZOOM_SMALLER = 32786;
constexpr int ID_ZOOM_SMALLEST = 32787;
constexpr int ID_NEW_WINDOW = 32774;
constexpr int ID_OPEN_URL = 1234;
constexpr int ID_SAVE_AS = 1236;
constexpr int ID_SAVE_PAGE = 1235;
constexpr int ID_CLOSE_PAGE = 2600;
constexpr int ID_CLOSE_ALL_PAGES = 2601;
constexpr int ID_REOPEN_CLOSED_PAGE = 2602;
constexpr int ID_SET_DEFAULT_BROWSER = 2605;
constexpr int ID_SELECT_ALL = 20004;
constexpr int ID_CUT = 20001;
constexpr int ID_COPY = 20003;
constexpr int ID_PASTE = 20006;
constexpr int ID_EDIT_FIND = 57636;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int ID_VIEW_ADDRESS_BAR = 20005;
constexpr int ID_VIEW_PAGE_TITLE = 2700;
constexpr int ID_ACTIVATE_NEW_WINDOW = 2769;
constexpr int ID_INTERNET_OPTIONS = 2502;
constexpr int ID_DOWNLOADS = 2904;
constexpr int ID_VIEW_HISTORY = 2910;
constexpr int ID_ADD_FAVORITE = 2500;
constexpr int ID_ORGANIZE_FAVORITES = 2501;
constexpr int ID_IMPORT_EXPORT_FAVORITES = 2503;
constexpr int ID_SHOW_MAIN_WINDOW = 3001;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_PRINT = 57607;  // carries a menu image only

// Commands of the browser key table.
constexpr int ID_FOCUS_ADDRESS = 2800;
constexpr int ID_NEXT_TAB = 2801;
constexpr int ID_PREV_TAB = 2802;
// The first to the eighth tab.
constexpr int ID_SELECT_TAB_FIRST = 2803;
constexpr int ID_SELECT_TAB_LAST = 2810;
constexpr int ID_SELECT_LAST_TAB = 2811;
constexpr int ID_ZOOM_IN = 2812;
constexpr int ID_ZOOM_OUT = 2813;
// The find dialog's words again, down and up the page.
constexpr int ID_FIND_NEXT = 2814;
constexpr int ID_FIND_PREVIOUS = 2815;
// The window over the whole screen, and back.
constexpr int ID_FULL_SCREEN = 2830;

// One command per favourites menu entry.
constexpr int ID_FAVORITE_FIRST = 3584;
constexpr int ID_FAVORITE_LAST = 4095;
// Commands of the favourites past the 512th, so that a large folder is served whole. The range
// lies clear of every other number here and of the toolkit's own ids (4999..5999).
constexpr int ID_FAVORITE_MORE_FIRST = 10240;
constexpr int ID_FAVORITE_MORE_LAST = 19999;
// The item that holds the place of the favourites in the "Favority" popup until they are added.
constexpr int ID_FAVORITES_PLACEHOLDER = 105;

// Commands reached only from keys; none has a handler.
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// Status-bar indicator.
constexpr int ID_INDICATOR_CAPS = 0xE701;

// Windows and controls.
constexpr int AFX_IDW_TOOLBAR = 0xE800;
constexpr int AFX_IDW_STATUS_BAR = 0xE801;
constexpr int AFX_IDW_ANIMATION = 0xE802;
constexpr int AFX_IDW_REBAR = 0xE804;
constexpr int IDW_MENU_BAR = 10002;
constexpr int IDC_ADDRESS_BOX = 59393;
constexpr int IDC_PAGE_TABS = 101;
constexpr int IDC_SOURCE_EDIT = 1000;
constexpr int IDC_ABOUT_LINK = 1001;
constexpr int IDC_FAVORITE_TREE = 1015;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// The program's own window messages.
constexpr int WM_USER = 0x400;
constexpr int WM_OPEN_PAGE = WM_USER + 20;
constexpr int WM_TRAY_NOTIFY = WM_USER + 0x121;

// The main window's class: what a later start looks for to hand its URL over.
constexpr const char* kMainWindowClass = "RivudFrame";

static_assert(WM_OPEN_PAGE == 0x414);
static_assert(ID_FAVORITE_MORE_FIRST > IDW_MENU_BAR && ID_FAVORITE_MORE_LAST < ID_CUT);
static_assert(WM_TRAY_NOTIFY == 0x521);

}  // namespace res
