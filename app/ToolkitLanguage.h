#pragma once

// The toolkit and the engine translate their own texts (the file chooser, the print dialog,
// the context menus) through gettext, which translates only under a messages locale other
// than "C". The program speaks Simplified Chinese whatever the user's locale, so at start the
// messages category, and only that one, is switched to a locale that lets the Chinese
// catalogues in. The engine's processes inherit the choice through the environment. Where no
// such locale exists the toolkit's texts stay untranslated and nothing else changes.
void UseChineseToolkitMessages();
