// The profile card with the player drawn from the front and the back, and the
// avatar of the profile button, drawn from the player's skin.
import { showMessage } from "./dom.js";
import { dateLabel } from "./format.js";
import { isObject } from "./request.js";

function showDate(time, seconds) {
  const { text, iso } = dateLabel(seconds);
  if (iso === null) time.removeAttribute("datetime");
  else time.dateTime = iso;
  time.textContent = text;
}

function clearCanvas(canvas) {
  canvas.getContext("2d")?.clearRect(0, 0, canvas.width, canvas.height);
}

// `openAuthDialog(mode)` shows the sign-in; `signOut()` signs the player out.
export function createProfileCard({ window, byId, store, requests }, { openAuthDialog, signOut }) {
  const card = byId("player-card");
  const playerError = byId("player-error");
  // The nickname whose face the avatar shows or is being fetched for.
  let avatarFor = null;

  function showAvatarFace(skin) {
    const face = byId("avatar-face");
    window.torvishPreview.face(face, skin);
    face.hidden = false;
    byId("avatar-letter").hidden = true;
  }

  // Draws the signed-in player's face once per nickname when the site is there;
  // a failed fetch is tried again with the next status.
  function drawAvatar(status) {
    const nickname = store.state.nickname;
    if (nickname === null || avatarFor === nickname || status.cloudEnabled !== true) return;
    avatarFor = nickname;
    requests
      .texture("skin")
      .then((skin) => {
        if (store.state.nickname === nickname) showAvatarFace(skin);
      })
      .catch(() => {
        if (avatarFor === nickname) avatarFor = null;
      });
  }

  async function open() {
    const nickname = store.state.nickname;
    if (nickname === null) {
      openAuthDialog("login");
      return;
    }
    const front = byId("player-front");
    const back = byId("player-back");
    const capeLabel = byId("player-cape-label");
    byId("player-title").textContent = nickname;
    capeLabel.textContent = "";
    showDate(byId("player-registered"), NaN);
    showDate(byId("player-last-login"), NaN);
    clearCanvas(front);
    clearCanvas(back);
    showMessage(playerError, "Загружаем профиль…");
    if (!card.open) card.showModal();

    const stillShown = () => store.state.nickname === nickname && card.open;
    try {
      const profile = await requests.api("/api/desktop/profile");
      const summary = isObject(profile) ? profile : {};
      const [skin, cape] = await Promise.all([
        requests.texture("skin"),
        summary.cape ? requests.texture("cape") : null,
      ]);
      if (!stillShown()) return;
      const model = typeof summary.model === "string" ? summary.model : "";
      window.torvishPreview.body(front, skin, cape, model, false);
      window.torvishPreview.body(back, skin, cape, model, true);
      capeLabel.textContent = cape ? "· Плащ" : "";
      showDate(byId("player-registered"), summary.registeredAt);
      showDate(byId("player-last-login"), summary.lastLoginAt);
      showMessage(playerError, "");
      showAvatarFace(skin);
    } catch (error) {
      if (stillShown()) showMessage(playerError, error.message, true);
    }
  }

  // After sign-out: the card closes and the next player's face is drawn afresh.
  function signedOut() {
    avatarFor = null;
    if (card.open) card.close();
  }

  // A failed sign-out is shown in the card when it is open.
  function showSignOutError(message) {
    if (!card.open) return false;
    showMessage(playerError, message, true);
    return true;
  }

  byId("profile").addEventListener("click", open);
  byId("player-close").addEventListener("click", () => card.close());
  byId("player-logout").addEventListener("click", signOut);

  return { drawAvatar, signedOut, showSignOutError };
}
