// Dialog templates of the shared widgets.
#include "platform/win/resources.h"
#include "platform/win/messages.h"

namespace {

// The ticker: a child dialog; its size only matters until the main dialog places it.
quilla::win::DialogTemplate TextScrollTemplate() {
  quilla::win::DialogTemplate t;
  t.id = 248;
  t.style = WS_CHILD;
  t.cx = 188;
  t.cy = 90;
  return t;
}

const quilla::win::ResourceRegistrar textScroll(TextScrollTemplate());

}  // namespace
