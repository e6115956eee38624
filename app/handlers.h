// The application's handlers and procedures that the dispatch table and the
// start-up call, grouped by the part of the program they belong to.
#pragma once

#include "app/about_dialog.h"
#include "app/address_books.h"
#include "app/card_file_commands.h"
#include "app/card_editing.h"
#include "app/card_list.h"
#include "app/card_list_handlers.h"
#include "app/change_exchange.h"
#include "app/duplicate_cards.h"
#include "app/find.h"
#include "app/find_command.h"
#include "app/phone_lines.h"
#include "app/print_cards.h"
#include "app/undo_command.h"
#include "app/undo_list.h"
