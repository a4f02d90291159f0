// The sign-in block of both pages: showing a mode, checking the fields as they are
// typed and sent, the form's requests, the start-up session check and sign-out.
import { showMessage } from "./dom.js";
import { INCOMPLETE_REPLY } from "./request.js";
import {
  AUTH_MODES,
  NICKNAME_FILTERED,
  keepNicknameCharacters,
  readAuthReply,
  sessionNickname,
  validateField,
} from "./sign-in-rules.js";

/**
 * Wires the sign-in block. What differs between the pages comes from `surface`:
 * `signedIn(nickname, animate)` once a session exists (animate after a sign-in,
 * not at start-up), `signedOut()` after sign-out, and `signOutFailed(message)`,
 * which returns whether it showed the message.
 */
export function createSignIn({ window, document, byId, onLauncher, store, requests }, surface) {
  const authForm = byId("auth-form");
  const authTitle = byId("auth-title");
  const authDescription = byId("auth-description");
  const authError = byId("auth-error");
  const authNote = byId("auth-note");
  const authSubmit = byId("auth-submit");
  const passwordInput = byId("password");
  const confirmInput = byId("confirm-password");
  const nicknameInput = byId("nickname");
  const revealButton = byId("reveal-password");
  const switchAuth = byId("switch-auth");
  // The text the site gave for the current verify or reset step.
  let challenge = "";

  const fieldBlocks = () => authForm.querySelectorAll("[data-auth-field]");
  const enabledInputs = () =>
    Array.from(authForm.querySelectorAll("input[name]")).filter((input) => !input.disabled);

  function hidePassword() {
    passwordInput.type = "password";
    revealButton.setAttribute("aria-pressed", "false");
    revealButton.setAttribute("aria-label", "Показать пароль");
  }

  function setAuthMode(mode) {
    if (mode !== "verify" && mode !== "reset") challenge = "";
    hidePassword();
    if (!onLauncher && (mode === "login" || mode === "register")) {
      window.history.replaceState(window.history.state, "", `/${mode}`);
    }
    store.update({ mode });
  }

  function renderAuth({ mode: modeName, nickname }) {
    const mode = AUTH_MODES[modeName];
    const signedIn = nickname !== null;
    const inMode = (...modes) => modes.includes(modeName);

    authTitle.textContent = signedIn ? nickname : mode.title;
    if (signedIn) {
      authDescription.textContent = onLauncher
        ? "Вы вошли в профиль."
        : "В лаунчер можно войти с тем же ником и паролем.";
    } else {
      authDescription.textContent = mode.description || "Один аккаунт для лаунчера и сайта.";
    }

    authForm.hidden = signedIn;
    byId("logout").hidden = !signedIn;
    byId("forgot-password").hidden = signedIn || !inMode("login");
    byId("auth-back").hidden = signedIn || !inMode("verify", "forgot", "reset");
    authSubmit.querySelector("span").textContent = mode.submit;

    for (const block of fieldBlocks()) {
      const shown = mode.fields.includes(block.dataset.authField);
      block.hidden = !shown;
      const input = block.querySelector("input");
      input.disabled = !shown;
      showFieldError(input, "");
    }

    byId("nickname-hint").hidden = !inMode("register");
    if (switchAuth) {
      switchAuth.hidden = signedIn || !inMode("login", "register");
      switchAuth.textContent = inMode("register") ? "Уже есть профиль? Войти" : "Создать новый профиль";
    }

    for (const button of document.querySelectorAll("[data-auth-mode]")) {
      const mine = button.dataset.authMode;
      const pressed = mine === modeName || (mine === "register" && modeName === "verify");
      button.setAttribute("aria-pressed", String(pressed));
    }

    byId("password-label").textContent = inMode("reset") ? "Новый пароль" : "Пароль";
    passwordInput.autocomplete = inMode("login") ? "current-password" : "new-password";
    if (inMode("login")) passwordInput.removeAttribute("minlength");
    else passwordInput.minLength = 8;

    showMessage(authError, "");
    showMessage(authNote, "");
  }

  function showFieldError(input, message) {
    const line = byId(`${input.id}-error`);
    showMessage(line, message, true);
    if (message) input.setAttribute("aria-invalid", "true");
    else input.removeAttribute("aria-invalid");
  }

  const isMarkedInvalid = (input) => input.getAttribute("aria-invalid") === "true";

  function checkField(input) {
    const message = validateField(input.name, input.value, {
      mode: store.state.mode,
      password: passwordInput.value,
      typeMismatch: input.validity.typeMismatch,
    });
    showFieldError(input, message);
    return message === "";
  }

  function checkForm() {
    let firstInvalid = null;
    for (const input of enabledInputs()) {
      if (!checkField(input) && !firstInvalid) firstInvalid = input;
    }
    if (firstInvalid) firstInvalid.focus();
    return firstInvalid === null;
  }

  function filterNickname() {
    const value = nicknameInput.value;
    const kept = keepNicknameCharacters(value, nicknameInput.selectionStart ?? value.length);
    if (kept === null) {
      if (isMarkedInvalid(nicknameInput)) checkField(nicknameInput);
      return;
    }
    nicknameInput.value = kept.value;
    nicknameInput.setSelectionRange(kept.caret, kept.caret);
    showFieldError(nicknameInput, NICKNAME_FILTERED);
  }

  authForm.addEventListener("input", (event) => {
    const input = event.target;
    if (input === nicknameInput) {
      if (!event.isComposing) filterNickname();
      return;
    }
    if (isMarkedInvalid(input)) checkField(input);
    if (input === passwordInput && !confirmInput.disabled && isMarkedInvalid(confirmInput)) {
      checkField(confirmInput);
    }
  });
  nicknameInput.addEventListener("compositionend", filterNickname);

  revealButton.addEventListener("click", () => {
    const show = passwordInput.type === "password";
    passwordInput.type = show ? "text" : "password";
    revealButton.setAttribute("aria-pressed", String(show));
    revealButton.setAttribute("aria-label", show ? "Скрыть пароль" : "Показать пароль");
  });

  authForm.addEventListener("submit", async (event) => {
    event.preventDefault();
    if (authSubmit.disabled) return;
    const mode = store.state.mode;
    showMessage(authError, "");
    showMessage(authNote, "");
    if (!checkForm()) return;

    const body = {};
    for (const input of enabledInputs()) body[input.name] = input.value;
    if (mode === "verify" || mode === "reset") body.challenge = challenge;

    authSubmit.disabled = true;
    authSubmit.classList.add("busy");
    authSubmit.setAttribute("aria-busy", "true");
    try {
      const reply = await requests.api(AUTH_MODES[mode].route, body);
      if (store.state.mode !== mode) return;
      authForm.reset();
      acceptAuthReply(readAuthReply(mode, reply));
    } catch (error) {
      if (store.state.mode === mode) showMessage(authError, error.message, true);
    } finally {
      authSubmit.classList.remove("busy");
      authSubmit.removeAttribute("aria-busy");
      authSubmit.disabled = false;
    }
  });

  function acceptAuthReply(outcome) {
    if (outcome === null) throw new Error(INCOMPLETE_REPLY);
    if (outcome.next) {
      challenge = outcome.challenge;
      setAuthMode(outcome.next);
      byId("auth-code").focus();
    } else if (outcome.reset) {
      setAuthMode("login");
      showMessage(authNote, "Пароль обновлён. Войди с новым паролем.");
      nicknameInput.focus();
    } else {
      surface.signedIn(outcome.nickname, true);
    }
  }

  byId("forgot-password").addEventListener("click", () => {
    setAuthMode("forgot");
    byId("email").focus();
  });
  byId("auth-back").addEventListener("click", () => {
    authForm.reset();
    setAuthMode("login");
    nicknameInput.focus();
  });
  switchAuth?.addEventListener("click", () => {
    setAuthMode(store.state.mode === "register" ? "login" : "register");
    nicknameInput.focus();
  });
  for (const button of document.querySelectorAll("[data-auth-mode]")) {
    button.addEventListener("click", () => setAuthMode(button.dataset.authMode));
  }
  byId("logout").addEventListener("click", signOut);

  async function checkSession() {
    try {
      const nickname = sessionNickname(await requests.api("/api/session"));
      if (nickname) surface.signedIn(nickname, false);
      else store.update({ nickname: null });
    } catch (error) {
      showMessage(authError, error.message, true);
    } finally {
      if (onLauncher) authSubmit.disabled = false;
    }
  }

  async function signOut() {
    try {
      await requests.api("/api/logout", {});
    } catch (error) {
      if (!surface.signOutFailed(error.message)) authDescription.textContent = error.message;
      return;
    }
    authForm.reset();
    store.update({ nickname: null });
    surface.signedOut();
  }

  store.watch(["mode", "nickname"], renderAuth);

  return {
    setAuthMode,
    hidePassword,
    checkSession,
    signOut,
    focusNickname: () => nicknameInput.focus(),
  };
}
