/*
 * Initialises the XML parser once, however many threads call xmlReady.
 */
#include "kit/ui/XmlReady.h"

#include <libxml/parser.h>

#include <mutex>

namespace kit {

void xmlReady() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace kit
