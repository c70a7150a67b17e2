// The page-language reader's second half: page objects from the element of one page, and the
// element readers they are built with. Every reader takes the long element names and finds
// the short ones too; an element that is absent or empty leaves its field as constructed.
#pragma once

#include "core/action.h"
#include "core/name_value.h"
#include "core/page.h"
#include "core/page_parser.h"

// The page of the element: its kind by "pageType". Null when "pageType" or "pageCode" is
// missing or empty. The caller owns the page.
CPage* CreatePageFromNode(CPageNode* pageElement);

// Null when "actionCode" is empty.
CAction* ReadAction(CPageNode* element);
// Null when "varName" is empty.
CNameValue* ReadVariable(CPageNode* element);
// Null when "itemText" is empty.
CFormItem* ReadFormItem(CPageNode* element);
// Never null.
CDrawData* ReadDrawData(CPageNode* element);
