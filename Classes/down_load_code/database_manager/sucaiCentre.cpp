/*
 * Sets its title at construction; titled_screen builds the view when it loads.
 */
#include "Classes/down_load_code/database_manager/sucaiCentre.h"

#include "Classes/shell/TitledScreen.h"

sucaiCentre::sucaiCentre() { setTitle(kTitle); }

void sucaiCentre::viewDidLoad() {
    titled_screen::build(*this);
}
