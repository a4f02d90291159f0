// The script of the launcher page and the site page; its parts are the modules
// under app/.
import { startPage } from "./app/page.js";

startPage(window);
