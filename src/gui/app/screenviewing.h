#pragma once

namespace kmenak {

class Screens;

// Every screen filled as showing it would, without showing any: the stock
// views, the documents with the most records and lines, the editors on
// their first rows (put into editing), the choosers' lists, the map and the
// invoices. Used to take the screens' pictures and by the tests that look
// at every screen.
void prepareScreensForViewing(const Screens& screens);
// Drops the editing that the prepared editors hold.
void endScreensViewing(const Screens& screens);

} // namespace kmenak
