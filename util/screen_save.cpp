#include "util/screen_save.h"

#include "host/host_api.h"

namespace dosgfx {

int screen_save_is_12()
{
    return host_rect_size(0, 0, host_screen_max_row(), host_screen_max_col()) == 12 ? 1 : 0;
}

}  // namespace dosgfx
