// Starts the script of the launcher page or the site page in `window`: both have
// the sign-in block; the launcher page also has the shell with its views.
import { createCatalog, readStoredSelection } from "./catalog.js";
import { createHome } from "./home.js";
import { createProfileCard } from "./profile-card.js";
import { createRequests } from "./request.js";
import { createSettings } from "./settings.js";
import { createShell } from "./shell.js";
import { createSignIn } from "./sign-in.js";
import { initialMode } from "./sign-in-rules.js";
import { createStatusPoll } from "./status-poll.js";
import { createStore } from "./store.js";

/**
 * The state every part draws from, changed only through the store:
 * - nickname: the signed-in player, or null;
 * - mode: the sign-in mode (login, register, verify, forgot, reset), set at start;
 * - view: the shown view of the shell (home, maps, settings);
 * - status: the last status record of the launcher, or null before the first;
 * - localError: a message of the page's own (a refused action, the lost connection);
 * - maps, selectedId, category, search: the catalog, the chosen map's id, the
 *   filter and the search text;
 * - catalogBusy: a catalog action's request is on its way;
 * - tracking: a catalog action was accepted and its job has not ended.
 */
function initialState(window, onLauncher) {
  return {
    nickname: null,
    view: "home",
    status: null,
    localError: "",
    maps: [],
    selectedId: onLauncher ? readStoredSelection(window) : null,
    category: "all",
    search: "",
    catalogBusy: false,
    tracking: false,
  };
}

export function startPage(window) {
  const document = window.document;
  const onLauncher = document.body.dataset.surface === "launcher";
  const token = onLauncher ? window.location.hash.replace(/^#/, "") : "";
  const page = {
    window,
    document,
    byId: (id) => document.getElementById(id),
    onLauncher,
    token,
    store: createStore(initialState(window, onLauncher)),
    requests: createRequests(window, token),
  };
  const signIn = onLauncher ? startLauncher(page) : startSite(page);
  // Setting the first mode draws the sign-in block before the session is known.
  page.store.update({ mode: initialMode(onLauncher, window.location.pathname) });
  signIn.checkSession();
}

function startSite(page) {
  const signIn = createSignIn(page, {
    signedIn: () => page.window.location.replace("/account"),
    signedOut: () => signIn.setAuthMode("login"),
    signOutFailed: () => false,
  });
  return signIn;
}

// The parts call each other through these names; every call comes from an event
// after all of them exist.
function startLauncher(page) {
  let shell;
  let catalog;
  let settings;
  let profile;
  const signIn = createSignIn(page, {
    signedIn: (nickname, animate) => shell.enterShell(animate, nickname),
    signedOut: () => {
      profile.signedOut();
      shell.showAuthGate("login");
    },
    signOutFailed: (message) => profile.showSignOutError(message),
  });
  const statusPoll = createStatusPoll(page, {
    onStatus: (status, first) => {
      if (first) settings.init(status.settings, status.maxMemory, status.dataDirectory);
      profile.drawAvatar(status);
    },
  });
  const refreshStatus = statusPoll.refresh;
  createHome(page, {
    openAuthDialog: (mode) => shell.openAuthDialog(mode),
    runCatalogAction: (action, map) => catalog.runAction(action, map),
    refreshStatus,
  });
  catalog = createCatalog(page, { refreshStatus });
  settings = createSettings(page, { refreshStatus });
  shell = createShell(page, { signIn, statusPoll, catalog });
  profile = createProfileCard(page, { openAuthDialog: shell.openAuthDialog, signOut: signIn.signOut });
  return signIn;
}
