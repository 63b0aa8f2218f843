// A player without picture or sound, on libdvdnav: it opens a disc folder or image, follows it as a
// player would, stops at each menu still and there performs the next step of its script, and prints what
// it met, one line each, for the menu tests to compare with the plan:
//   menu pgc=P button=B buttons=N         a menu page is shown, button B highlighted
//   play title=T chapter=C lpcm=HEX       the first LPCM bytes (up to 16) after entering a title
//   end bytes=N                           the title was left after delivering N LPCM bytes
//   stop                                  the disc ended
// Script steps: btn:N (select and press button N), key:udlre... (arrows and enter), menu:N and title:N
// (the remote's Menu or Title key once N LPCM bytes of the next title have been delivered).
#include <dvdnav/dvdnav.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Player
{
    dvdnav_t* nav = nullptr;
    bool inTitle = false;
    bool reported = false; // the title's first LPCM bytes were printed
    long long bytes = 0;   // LPCM bytes delivered in the current title
    long long keyAt = -1;  // deliver this many bytes, then press key
    DVDMenuID_t key = DVD_MENU_Root;
};

// The LPCM payload of a 2048-byte pack: private stream 1 packets of substream 0xA0, after their header.
void lpcmPayloads(const unsigned char* pack, int length, std::vector<std::pair<const unsigned char*, int>>& out)
{
    if (length < 14 || pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA)
        return;
    int at = 14 + (pack[13] & 7);
    while (at + 6 <= length && pack[at] == 0 && pack[at + 1] == 0 && pack[at + 2] == 1) {
        const int id = pack[at + 3];
        const int size = (pack[at + 4] << 8) | pack[at + 5];
        const int end = at + 6 + size;
        if (end > length)
            return;
        if (id == 0xBD && at + 9 <= end) {
            const int data = at + 9 + pack[at + 8];
            // Substream, frame count, first-unit pointer (2), then three bytes of format.
            if (data + 7 <= end && pack[data] == 0xA0)
                out.emplace_back(pack + data + 7, end - data - 7);
        }
        at = end;
    }
}

void printMenu(Player& p)
{
    int32_t title = 0, pgcn = 0, pgn = 0, button = 0;
    dvdnav_current_title_program(p.nav, &title, &pgcn, &pgn);
    dvdnav_get_current_highlight(p.nav, &button);
    pci_t* pci = dvdnav_get_current_nav_pci(p.nav);
    std::printf("menu pgc=%d button=%d buttons=%d\n", pgcn, button, pci ? int(pci->hli.hl_gi.btn_ns) : 0);
    std::fflush(stdout);
}

bool step(Player& p, const std::string& command)
{
    pci_t* pci = dvdnav_get_current_nav_pci(p.nav);
    if (command.rfind("btn:", 0) == 0)
        return dvdnav_button_select_and_activate(p.nav, pci, std::atoi(command.c_str() + 4)) == DVDNAV_STATUS_OK;
    if (command.rfind("key:", 0) == 0) {
        for (const char c : command.substr(4)) {
            pci = dvdnav_get_current_nav_pci(p.nav);
            const dvdnav_status_t done = c == 'u'   ? dvdnav_upper_button_select(p.nav, pci)
                                         : c == 'd' ? dvdnav_lower_button_select(p.nav, pci)
                                         : c == 'l' ? dvdnav_left_button_select(p.nav, pci)
                                         : c == 'r' ? dvdnav_right_button_select(p.nav, pci)
                                         : c == 'e' ? dvdnav_button_activate(p.nav, pci)
                                                    : DVDNAV_STATUS_ERR;
            if (done != DVDNAV_STATUS_OK)
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: navcheck DISC [btn:N|key:udlre|menu:N|title:N]...\n");
        return 2;
    }
    Player p;
    if (dvdnav_open(&p.nav, argv[1]) != DVDNAV_STATUS_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    dvdnav_set_readahead_flag(p.nav, 1);
    dvdnav_set_PGC_positioning_flag(p.nav, 1);
    std::vector<std::string> script(argv + 2, argv + argc);
    size_t next = 0;
    const auto takeKeys = [&] {
        while (next < script.size() && (script[next].rfind("menu:", 0) == 0 || script[next].rfind("title:", 0) == 0)) {
            const bool menu = script[next][0] == 'm';
            p.keyAt = std::atoll(script[next].c_str() + (menu ? 5 : 6));
            p.key = menu ? DVD_MENU_Root : DVD_MENU_Title;
            ++next;
        }
    };
    takeKeys();
    unsigned char buffer[DVD_VIDEO_LB_LEN];
    // A disc that loops for ever between menus without a still is a failure too.
    for (long blocks = 0; blocks < 2000000; ++blocks) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(p.nav, buffer, &event, &length) != DVDNAV_STATUS_OK) {
            std::printf("error %s\n", dvdnav_err_to_string(p.nav));
            return 1;
        }
        const bool title = dvdnav_is_domain_vts(p.nav);
        if (p.inTitle && !title) {
            std::printf("end bytes=%lld\n", p.bytes);
            p.inTitle = false;
        }
        if (!p.inTitle && title) {
            p.inTitle = true;
            p.reported = false;
            p.bytes = 0;
        }
        switch (event) {
        case DVDNAV_BLOCK_OK: {
            if (!title)
                break;
            std::vector<std::pair<const unsigned char*, int>> payloads;
            lpcmPayloads(buffer, length, payloads);
            for (const auto& [data, size] : payloads) {
                if (!p.reported) {
                    int32_t t = 0, chapter = 0;
                    dvdnav_current_title_info(p.nav, &t, &chapter);
                    std::printf("play title=%d chapter=%d lpcm=", t, chapter);
                    for (int k = 0; k < size && k < 16; ++k)
                        std::printf("%02x", data[k]);
                    std::printf("\n");
                    p.reported = true;
                }
                p.bytes += size;
            }
            if (p.keyAt >= 0 && p.bytes >= p.keyAt) {
                p.keyAt = -1;
                if (dvdnav_menu_call(p.nav, p.key) != DVDNAV_STATUS_OK) {
                    std::printf("error %s\n", dvdnav_err_to_string(p.nav));
                    return 1;
                }
                std::printf("end bytes=%lld\n", p.bytes);
                p.inTitle = false;
            }
            break;
        }
        case DVDNAV_STILL_FRAME: {
            if (title) {
                dvdnav_still_skip(p.nav);
                break;
            }
            printMenu(p);
            takeKeys();
            if (next >= script.size()) {
                dvdnav_close(p.nav);
                return 0;
            }
            if (!step(p, script[next])) {
                std::printf("error step %s\n", script[next].c_str());
                return 1;
            }
            ++next;
            takeKeys();
            break;
        }
        case DVDNAV_WAIT:
            dvdnav_wait_skip(p.nav);
            break;
        case DVDNAV_STOP:
            std::printf("stop\n");
            dvdnav_close(p.nav);
            return 0;
        default:
            break;
        }
    }
    std::printf("error no still\n");
    return 1;
}
