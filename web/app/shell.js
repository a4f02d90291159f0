// The launcher page's two faces: the sign-in gate and the shell with its views,
// and the controls around them (navigation, title bar, page commands).
import { sendNative } from "./host.js";

// `signIn` is the sign-in block, `statusPoll` the status polling and `catalog`
// the catalog.
export function createShell({ window, document, byId, store, token }, { signIn, statusPoll, catalog }) {
  const authDialog = byId("auth");
  const shell = byId("launcher-shell");
  let gateFade = null;

  const reducedMotion = () => window.matchMedia?.("(prefers-reduced-motion: reduce)").matches;

  function showAuthGate(mode = "login") {
    statusPoll.stop();
    if (authDialog.open) authDialog.close();
    shell.hidden = true;
    shell.classList.remove("shell-enter");
    gateFade?.cancel();
    gateFade = null;
    authDialog.classList.add("auth-gate");
    signIn.hidePassword();
    signIn.setAuthMode(mode);
    authDialog.show();
    signIn.focusNickname();
  }

  // Signed in, the dialog opens over the shell; signed out, the gate shows.
  function openAuthDialog(mode) {
    if (store.state.nickname === null) {
      showAuthGate(mode);
      return;
    }
    signIn.setAuthMode(mode);
    if (!authDialog.open) authDialog.showModal();
  }

  // The player becomes `nickname` once the gate has faded out, so that the
  // sign-in block does not change under the fading gate.
  async function enterShell(animate, nickname) {
    if (!shell.hidden) {
      store.update({ nickname });
      return;
    }
    const layout = authDialog.querySelector(".auth-layout");
    if (animate && !reducedMotion() && authDialog.open && layout.animate) {
      gateFade = layout.animate(
        [
          { opacity: 1, transform: "translateY(0)" },
          { opacity: 0, transform: "translateY(-8px)" },
        ],
        { duration: 180, easing: "ease-in", fill: "forwards" },
      );
      await gateFade.finished.catch(() => {});
      if (!shell.hidden) {
        store.update({ nickname });
        return;
      }
    }
    if (authDialog.open) authDialog.close();
    authDialog.classList.remove("auth-gate");
    gateFade?.cancel();
    gateFade = null;
    signIn.hidePassword();
    store.update({ nickname });
    shell.hidden = false;
    if (animate) shell.classList.add("shell-enter");
    catalog.load(false);
    const home = byId("home");
    if (!home.hidden) home.querySelector(".view-title").focus({ preventScroll: true });
    statusPoll.start();
  }

  function drawView({ view }) {
    for (const section of document.querySelectorAll(".view")) section.hidden = section.id !== view;
    for (const button of document.querySelectorAll("[data-page]")) {
      if (button.dataset.page === view) button.setAttribute("aria-current", "page");
      else button.removeAttribute("aria-current");
    }
  }

  // While the shell is hidden the gate is the page: Escape must not close it.
  authDialog.addEventListener("cancel", (event) => {
    if (shell.hidden) event.preventDefault();
  });
  byId("close-dialog").addEventListener("click", () => authDialog.close());

  for (const button of document.querySelectorAll("[data-page]")) {
    button.addEventListener("click", () => store.update({ view: button.dataset.page }));
  }
  for (const button of document.querySelectorAll("[data-native]")) {
    button.addEventListener("click", () => {
      const command = button.dataset.native;
      const map = catalog.selectedMap();
      if (command === "folder" && map?.installed) {
        sendNative(window, token, `map-folder:${map.id}:${map.sha256}`);
      } else {
        sendNative(window, token, command);
      }
    });
  }
  const titlebar = byId("titlebar");
  titlebar.addEventListener("mousedown", (event) => {
    if (event.button === 0 && !event.target.closest("button")) sendNative(window, token, "drag");
  });
  titlebar.addEventListener("dblclick", (event) => {
    if (!event.target.closest("button")) sendNative(window, token, "maximize");
  });

  store.watch(["view"], drawView);

  return { showAuthGate, openAuthDialog, enterShell };
}
