"use strict";
// The script of the launcher page and the site page: sign-in and registration on
// both, and on the launcher page the shell with its status polling, home, catalog,
// settings and profile card. Texts from the service are always set as text.
(() => {
  const byId = (id) => document.getElementById(id);
  const onLauncher = document.body.dataset.surface === "launcher";
  const token = onLauncher ? location.hash.replace(/^#/, "") : "";

  const POLL_INTERVAL_MS = 1500;
  const SELECTED_MAP_KEY = "torvish.selectedMap";
  const BUSY_STATES = new Set(["installing", "starting", "running"]);
  const WORKING_STATES = new Set(["installing", "starting"]);
  // The server fills in the default map when it serves the page.
  const DEFAULT_MAP_ID = document.body.dataset.defaultMap;
  const LOST_CONNECTION = "Потеряна связь с лаунчером. Перезапустите лаунчер.";
  const INCOMPLETE_REPLY = "Сервер вернул неполный ответ.";
  const EMAIL_EXAMPLE = "nick@example.com";
  const TEXTURE_FAILED = "Не удалось загрузить текстуру.";

  const state = {
    nickname: null,
    mode: onLauncher || location.pathname === "/login" ? "login" : "register",
    challenge: "",
    status: null,
    localError: "",
    lastKey: "",
    tracking: false,
    catalogBusy: false,
    maps: [],
    selectedId: readStoredSelection(),
    category: "all",
    avatarFor: null,
    pollTimer: null,
  };

  // ---------------------------------------------------------------- requests

  async function apiRequest(path, body) {
    const headers = {};
    if (token) headers["X-Corvantis"] = token;
    const init = { method: "GET", headers };
    if (body !== undefined) {
      init.method = "POST";
      headers["Content-Type"] = "application/json";
      init.body = JSON.stringify(body);
    }
    const response = await fetch(path, init);
    const reply = await response.json();
    if (!response.ok) {
      const text = reply && typeof reply.error === "string" ? reply.error : "";
      throw new Error(text || "Запрос не удался.");
    }
    return reply;
  }

  function isObject(value) {
    return typeof value === "object" && value !== null && !Array.isArray(value);
  }

  // The page is redrawn on every status poll. These change an element only where
  // a value differs, so that a poll that brings nothing new repaints nothing.
  function setText(element, text) {
    if (element.textContent !== text) element.textContent = text;
  }

  function setHidden(element, hidden) {
    if (element.hidden !== hidden) element.hidden = hidden;
  }

  function setData(element, key, value) {
    if (value === undefined) {
      if (key in element.dataset) delete element.dataset[key];
    } else if (element.dataset[key] !== value) {
      element.dataset[key] = value;
    }
  }

  function setDisabled(element, disabled) {
    if (element.disabled !== disabled) element.disabled = disabled;
  }

  // A message line: shown with its text, hidden when empty; `error` picks the error style.
  function showMessage(element, text, error = false) {
    setText(element, text);
    setHidden(element, text === "");
    element.classList.toggle("error", error && text !== "");
  }

  function readStoredSelection() {
    try {
      return window.localStorage.getItem(SELECTED_MAP_KEY);
    } catch {
      return null;
    }
  }

  function storeSelection(id) {
    try {
      window.localStorage.setItem(SELECTED_MAP_KEY, id);
    } catch {
      // Storage may be unavailable; the selection then lasts for this page load only.
    }
  }

  // ---------------------------------------------------------------- sign-in

  const AUTH_MODES = {
    login: {
      title: "Войти в профиль",
      submit: "Войти",
      fields: ["nickname", "password"],
      route: "/api/login",
    },
    register: {
      title: "Создать профиль",
      submit: "Получить код",
      fields: ["nickname", "email", "password", "confirm_password"],
      route: "/api/register",
    },
    verify: {
      title: "Подтверди почту",
      description: "Введи шестизначный код из письма. Он действует 10 минут.",
      submit: "Подтвердить и войти",
      fields: ["code"],
      route: "/api/register/verify",
    },
    forgot: {
      title: "Восстановление пароля",
      description: "Введи почту, которую указал при регистрации.",
      submit: "Получить код",
      fields: ["email"],
      route: "/api/password/forgot",
    },
    reset: {
      title: "Задать новый пароль",
      description: "Если адрес привязан к профилю, код придёт на эту почту.",
      submit: "Сохранить пароль",
      fields: ["code", "password", "confirm_password"],
      route: "/api/password/reset",
    },
  };
  const NEXT_MODE_AFTER_CHALLENGE = { register: "verify", forgot: "reset" };

  const authDialog = byId("auth");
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

  const fieldBlocks = () => authForm.querySelectorAll("[data-auth-field]");
  const enabledInputs = () =>
    Array.from(authForm.querySelectorAll("input[name]")).filter((input) => !input.disabled);

  function hidePassword() {
    passwordInput.type = "password";
    revealButton.setAttribute("aria-pressed", "false");
    revealButton.setAttribute("aria-label", "Показать пароль");
  }

  function setAuthMode(mode) {
    state.mode = mode;
    if (mode !== "verify" && mode !== "reset") state.challenge = "";
    hidePassword();
    if (!onLauncher && (mode === "login" || mode === "register")) {
      history.replaceState(history.state, "", `/${mode}`);
    }
    renderAuth();
  }

  function renderAuth() {
    const mode = AUTH_MODES[state.mode];
    const signedIn = state.nickname !== null;
    const inMode = (...modes) => modes.includes(state.mode);

    authTitle.textContent = signedIn ? state.nickname : mode.title;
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
      const pressed = mine === state.mode || (mine === "register" && state.mode === "verify");
      button.setAttribute("aria-pressed", String(pressed));
    }

    byId("password-label").textContent = inMode("reset") ? "Новый пароль" : "Пароль";
    passwordInput.autocomplete = inMode("login") ? "current-password" : "new-password";
    if (inMode("login")) passwordInput.removeAttribute("minlength");
    else passwordInput.minLength = 8;

    showMessage(authError, "");
    showMessage(authNote, "");
  }

  const NICKNAME = /^[A-Za-z0-9_]{3,16}$/;
  const NOT_NICKNAME_CHARACTER = /[^A-Za-z0-9_]/g;
  const EMAIL_SHAPE = /^[^@\s]+@[^@\s]+\.[^@\s]+$/;

  // The first failing rule's message for one input, or "" when it is valid.
  function validateField(input) {
    const value = input.value;
    switch (input.name) {
      case "nickname":
        if (value === "") return "Введи игровой ник.";
        if (!NICKNAME.test(value)) return "От 3 до 16 символов: A–Z, цифры и _.";
        return "";
      case "email":
        if (value.trim() === "") return "Введи электронную почту.";
        if (input.validity.typeMismatch || !EMAIL_SHAPE.test(value)) {
          return `Проверь адрес. Например, ${EMAIL_EXAMPLE}`;
        }
        return "";
      case "password":
        if (value === "") return "Введи пароль.";
        if (state.mode !== "login" && Array.from(value).length < 8) {
          return "В пароле должно быть хотя бы 8 символов.";
        }
        return "";
      case "confirm_password":
        if (value === "") return "Введи пароль ещё раз.";
        if (value !== passwordInput.value) return "Пароли не совпадают.";
        return "";
      case "code":
        return /^[0-9]{6}$/.test(value) ? "" : "Введи шесть цифр из письма.";
      default:
        return "";
    }
  }

  function showFieldError(input, message) {
    const line = byId(`${input.id}-error`);
    showMessage(line, message, true);
    if (message) input.setAttribute("aria-invalid", "true");
    else input.removeAttribute("aria-invalid");
  }

  const isMarkedInvalid = (input) => input.getAttribute("aria-invalid") === "true";

  function checkField(input) {
    const message = validateField(input);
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

  // Keeps only A–Z, a–z, 0–9 and _, with the caret after the kept characters that
  // stood before it.
  function filterNickname() {
    const value = nicknameInput.value;
    const kept = value.replace(NOT_NICKNAME_CHARACTER, "");
    if (kept === value) {
      if (isMarkedInvalid(nicknameInput)) checkField(nicknameInput);
      return;
    }
    const caret = nicknameInput.selectionStart ?? value.length;
    const keptBeforeCaret = value.slice(0, caret).replace(NOT_NICKNAME_CHARACTER, "").length;
    nicknameInput.value = kept;
    nicknameInput.setSelectionRange(keptBeforeCaret, keptBeforeCaret);
    showFieldError(nicknameInput, "Можно вводить только латинские буквы, цифры и _.");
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
    const mode = state.mode;
    showMessage(authError, "");
    showMessage(authNote, "");
    if (!checkForm()) return;

    const body = {};
    for (const input of enabledInputs()) body[input.name] = input.value;
    if (mode === "verify" || mode === "reset") body.challenge = state.challenge;

    authSubmit.disabled = true;
    authSubmit.classList.add("busy");
    authSubmit.setAttribute("aria-busy", "true");
    try {
      const reply = await apiRequest(AUTH_MODES[mode].route, body);
      if (state.mode !== mode) return;
      authForm.reset();
      acceptAuthReply(mode, isObject(reply) ? reply : {});
    } catch (error) {
      if (state.mode === mode) showMessage(authError, error.message, true);
    } finally {
      authSubmit.classList.remove("busy");
      authSubmit.removeAttribute("aria-busy");
      authSubmit.disabled = false;
    }
  });

  function acceptAuthReply(mode, reply) {
    const next = NEXT_MODE_AFTER_CHALLENGE[mode];
    if (typeof reply.challenge === "string" && next) {
      state.challenge = reply.challenge;
      setAuthMode(next);
      byId("auth-code").focus();
    } else if (reply.reset === true) {
      setAuthMode("login");
      showMessage(authNote, "Пароль обновлён. Войди с новым паролем.");
      nicknameInput.focus();
    } else if (typeof reply.nickname === "string" && reply.nickname !== "") {
      state.nickname = reply.nickname;
      if (onLauncher) enterShell(true);
      else location.replace("/account");
    } else {
      throw new Error(INCOMPLETE_REPLY);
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
    setAuthMode(state.mode === "register" ? "login" : "register");
    nicknameInput.focus();
  });
  for (const button of document.querySelectorAll("[data-auth-mode]")) {
    button.addEventListener("click", () => setAuthMode(button.dataset.authMode));
  }
  byId("logout").addEventListener("click", signOut);

  async function checkSession() {
    try {
      const reply = await apiRequest("/api/session");
      const nickname = isObject(reply) ? reply.nickname : null;
      state.nickname = typeof nickname === "string" && nickname !== "" ? nickname : null;
      if (state.nickname && onLauncher) enterShell(false);
      else if (state.nickname) location.replace("/account");
      else renderAuth();
    } catch (error) {
      showMessage(authError, error.message, true);
    } finally {
      if (onLauncher) authSubmit.disabled = false;
    }
  }

  async function signOut() {
    try {
      await apiRequest("/api/logout", {});
    } catch (error) {
      if (onLauncher && playerCard.open) showMessage(playerError, error.message, true);
      else authDescription.textContent = error.message;
      return;
    }
    state.nickname = null;
    state.avatarFor = null;
    authForm.reset();
    if (onLauncher) {
      if (playerCard.open) playerCard.close();
      renderHome();
      showAuthGate("login");
    } else {
      setAuthMode("login");
    }
  }

  // ---------------------------------------------------------------- launcher shell

  const shell = byId("launcher-shell");
  const primaryButton = byId("primary");
  const catalogList = byId("catalog-list");
  const mapsActivity = byId("maps-activity");
  const mapsProgress = byId("maps-progress");
  const mapSearch = byId("map-search");
  const playerCard = byId("player-card");
  const playerError = byId("player-error");
  const memorySlider = byId("memory");
  const memoryPresets = byId("memory-presets");
  const settingsMessage = byId("settings-message");
  let gateFade = null;

  const oneDecimal = new Intl.NumberFormat("ru", {
    minimumFractionDigits: 1,
    maximumFractionDigits: 1,
  });
  const shortNumber = new Intl.NumberFormat("ru", { maximumFractionDigits: 1 });
  const memoryNumber = new Intl.NumberFormat("ru", { maximumFractionDigits: 3 });
  const dateTime = new Intl.DateTimeFormat("ru-RU", { dateStyle: "medium", timeStyle: "short" });

  const reducedMotion = () => window.matchMedia?.("(prefers-reduced-motion: reduce)").matches;

  function sendNative(command) {
    if (window.ipc && token) {
      window.ipc.postMessage(`${token}:${command}`);
    } else if (command === "site") {
      location.assign("/register");
    }
  }

  function showAuthGate(mode = "login") {
    stopPolling();
    if (authDialog.open) authDialog.close();
    shell.hidden = true;
    shell.classList.remove("shell-enter");
    gateFade?.cancel();
    gateFade = null;
    authDialog.classList.add("auth-gate");
    hidePassword();
    setAuthMode(mode);
    authDialog.show();
    nicknameInput.focus();
  }

  function openAuthDialog(mode) {
    if (state.nickname === null) {
      showAuthGate(mode);
      return;
    }
    setAuthMode(mode);
    if (!authDialog.open) authDialog.showModal();
  }


  async function enterShell(animate) {
    if (!shell.hidden) return;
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
      if (!shell.hidden) return;
    }
    if (authDialog.open) authDialog.close();
    authDialog.classList.remove("auth-gate");
    gateFade?.cancel();
    gateFade = null;
    hidePassword();
    renderAuth();
    renderHome();
    shell.hidden = false;
    if (animate) shell.classList.add("shell-enter");
    loadCatalog(false);
    const home = byId("home");
    if (!home.hidden) home.querySelector(".view-title").focus({ preventScroll: true });
    startPolling();
  }

  function startPolling() {
    stopPolling();
    const poll = () =>
      refreshStatus().catch(() => {
        stopPolling();
        state.localError = LOST_CONNECTION;
        renderHome();
      });
    poll();
    state.pollTimer = setInterval(poll, POLL_INTERVAL_MS);
  }

  function stopPolling() {
    if (state.pollTimer !== null) clearInterval(state.pollTimer);
    state.pollTimer = null;
  }

  // ---------------------------------------------------------------- status

  // The activity of the last status, with every member checked for its type.
  function currentActivity() {
    const activity = isObject(state.status?.activity) ? state.status.activity : {};
    const download = isObject(activity.download) ? activity.download : null;
    const number = (value) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
    return {
      state: typeof activity.state === "string" ? activity.state : "idle",
      message: typeof activity.message === "string" ? activity.message : "",
      progress: number(activity.progress),
      download: download && {
        received: number(download.received),
        total: number(download.total),
        bytesPerSecond: download.bytesPerSecond,
      },
    };
  }

  async function refreshStatus() {
    const status = await apiRequest("/api/desktop/status");
    if (!isObject(status)) throw new Error(INCOMPLETE_REPLY);
    const first = state.status === null;
    state.status = status;
    const activity = currentActivity();
    const key = activity.state + activity.message;
    if (key !== state.lastKey) state.localError = "";
    state.lastKey = key;
    if (first) initMemorySettings(status.settings, status.maxMemory, status.dataDirectory);
    drawAvatar();
    renderHome();
    renderCatalogBusy();
  }

  const sizeText = (download) =>
    `${oneDecimal.format(download.received / 1e6)} / ${oneDecimal.format(download.total / 1e6)} МБ`;

  function speedText(bytesPerSecond) {
    if (bytesPerSecond >= 1e6) return `${shortNumber.format(bytesPerSecond / 1e6)} МБ/с`;
    return `${shortNumber.format(bytesPerSecond / 1000)} КБ/с`;
  }

  function primaryLabel(activity, map) {
    if (activity.state === "installing") return "Устанавливаем";
    if (activity.state === "starting") return "Запускаем";
    if (activity.state === "running") return "В игре";
    if (state.nickname === null) return "Создать профиль";
    if (map) return mapAction(map).label;
    if (state.status === null || state.status.managed === true) return "Выбрать карту";
    return state.status.build ? "Играть" : "Установить сборку";
  }

  function renderHome() {
    const activity = currentActivity();
    const signedIn = state.nickname !== null;

    setText(byId("profile-name"), state.nickname ?? "Гость");
    setText(byId("profile-action"), signedIn ? "Ваш профиль" : "Войти в профиль");
    setText(byId("avatar-letter"), Array.from(state.nickname ?? "G")[0].toUpperCase());
    if (!signedIn) {
      setHidden(byId("avatar-face"), true);
      setHidden(byId("avatar-letter"), false);
    }

    const map = selectedMap();
    setData(document.body, "map", map ? map.id : undefined);
    setText(byId("hero-title"), map ? map.name : "Библиотека гаваней");
    const heroVersion = byId("hero-version");
    setText(heroVersion, map ? versionLabel(map) : "");
    setHidden(heroVersion, !map);

    setText(byId("primary-label"), primaryLabel(activity, map));
    setDisabled(primaryButton, BUSY_STATES.has(activity.state) || state.catalogBusy);

    renderActivityBox(activity);
  }

  function renderActivityBox(activity) {
    const working = WORKING_STATES.has(activity.state);
    const errorText = state.localError || (activity.state === "error" ? activity.message : "");
    let text = "";
    let style = "";
    if (errorText) [text, style] = [errorText, "error"];
    else if (working) [text, style] = [activity.message, "working"];
    else if (state.catalogBusy) [text, style] = ["Подготавливаем сборку", "working"];

    const box = byId("activity");
    setHidden(box, style === "");
    setData(box, "state", style || undefined);
    setText(byId("activity-message"), text);

    const bar = byId("progress");
    const percent = byId("activity-percent");
    const size = byId("activity-size");
    const speed = byId("activity-speed");
    const figures = !errorText && (working || state.catalogBusy);
    if (!figures) {
      for (const element of [bar, percent, size, speed]) setHidden(element, true);
      return;
    }
    const value = working ? activity.progress : 0;
    const download = activity.download;
    setHidden(bar, false);
    if (value > 0 || (download && download.received < download.total)) {
      if (!bar.hasAttribute("value") || bar.value !== value) bar.value = value;
    } else if (bar.hasAttribute("value")) {
      bar.removeAttribute("value");
    }
    setHidden(percent, value === 0);
    setText(percent, value === 0 ? "" : `${value}%`);
    setHidden(size, !download);
    setText(size, download ? sizeText(download) : "");
    const rate = download?.bytesPerSecond;
    const hasRate = typeof rate === "number" && Number.isFinite(rate);
    setHidden(speed, !hasRate);
    setText(speed, hasRate ? speedText(rate) : "");
  }

  function drawAvatar() {
    const nickname = state.nickname;
    if (nickname === null || state.avatarFor === nickname || state.status?.cloudEnabled !== true) {
      return;
    }
    state.avatarFor = nickname;
    fetchTexture("skin")
      .then((skin) => {
        if (state.nickname === nickname) showAvatarFace(skin);
      })
      .catch(() => {
        if (state.avatarFor === nickname) state.avatarFor = null;
      });
  }

  function showAvatarFace(skin) {
    const face = byId("avatar-face");
    window.torvishPreview.face(face, skin);
    face.hidden = false;
    byId("avatar-letter").hidden = true;
  }

  async function fetchTexture(kind) {
    const response = await fetch(`/api/desktop/profile/${kind}`, {
      headers: { "X-Corvantis": token },
    });
    if (!response.ok) throw new Error(TEXTURE_FAILED);
    // Bytes that are not an image fail with the same text as a failed download.
    return createImageBitmap(await response.blob()).catch(() => {
      throw new Error(TEXTURE_FAILED);
    });
  }

  // ---------------------------------------------------------------- catalog

  const CATEGORY_LABELS = { minigame: "Мини-игра", adventure: "Прохождение", simulator: "Симулятор" };

  // A catalog element reduced to the members the page uses, or null without a text id.
  function readMap(element) {
    if (!isObject(element) || typeof element.id !== "string" || element.id === "") return null;
    const text = (value) => (typeof value === "string" ? value : "");
    return {
      id: element.id,
      name: text(element.name) || element.id,
      category: text(element.category),
      version: text(element.version),
      sha256: text(element.sha256),
      installed: element.installed === true,
      updateAvailable: element.updateAvailable === true,
    };
  }

  function mapAction(map) {
    if (map.installed) return { action: "play", label: "Играть" };
    if (map.updateAvailable) return { action: "update", label: "Обновить" };
    return { action: "install", label: "Установить" };
  }

  const versionLabel = (map) => `Minecraft ${map.version.replace("-forge-", " · Forge ")}`;
  const selectedMap = () => state.maps.find((map) => map.id === state.selectedId) ?? null;
  const findMap = (id) => state.maps.find((map) => map.id === id) ?? null;

  async function loadCatalog(clearMessage) {
    if (clearMessage && !state.tracking) showMessage(mapsActivity, "");
    try {
      const reply = await apiRequest("/api/desktop/catalog");
      const list = isObject(reply) && Array.isArray(reply.maps) ? reply.maps : [];
      state.maps = list.map(readMap).filter((map) => map !== null);
      if (!selectedMap()) {
        state.selectedId = (findMap(DEFAULT_MAP_ID) ?? state.maps[0] ?? { id: null }).id;
      }
      renderHome();
    } catch (error) {
      showMessage(mapsActivity, error.message, true);
    }
    renderCatalog();
  }

  function renderCatalog() {
    for (const button of document.querySelectorAll("[data-category]")) {
      button.setAttribute("aria-pressed", String(button.dataset.category === state.category));
    }
    const search = mapSearch.value.trim().toLocaleLowerCase("ru");
    const shown = state.maps.filter(
      (map) =>
        (state.category === "all" || map.category === state.category) &&
        map.name.toLocaleLowerCase("ru").includes(search),
    );
    catalogList.replaceChildren(...shown.map(mapCard));
    const empty = byId("featured-empty");
    empty.hidden = shown.length > 0;
    empty.textContent = search ? "Карты по этому запросу не найдены." : "В этой категории пока нет карт.";
    markSelectedCard();
    renderCatalogBusy();
  }

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function actionButton(className, text, map, action) {
    const button = element("button", className, text);
    button.type = "button";
    button.dataset.mapAction = action;
    button.dataset.mapId = map.id;
    button.setAttribute("aria-label", `${text} · ${map.name}`);
    return button;
  }

  function mapCard(map) {
    const card = element("article", "featured-map");
    card.dataset.map = map.id;
    const info = element("div", "featured-map-info");
    info.append(element("span", "featured-map-category", CATEGORY_LABELS[map.category] ?? "Карта"));
    const pick = element("button", "map-pick", map.name);
    pick.type = "button";
    pick.dataset.selectMap = map.id;
    pick.setAttribute("aria-pressed", "false");
    info.append(pick, element("span", "featured-map-version", versionLabel(map)));

    const actions = element("div", "featured-map-actions");
    if (map.installed) {
      const folder = element("button", "button secondary map-folder-button");
      folder.type = "button";
      folder.title = "Открыть папку карты";
      folder.setAttribute("aria-label", `Открыть папку карты · ${map.name}`);
      folder.dataset.worldFolder = map.id;
      folder.append(folderIcon());
      actions.append(folder);
    }
    const main = mapAction(map);
    actions.append(actionButton("button primary", main.label, map, main.action));
    if (map.installed) {
      actions.append(
        actionButton("button secondary", "Переустановить", map, "reinstall"),
        actionButton("button secondary", "Удалить", map, "delete"),
      );
    }
    card.append(info, actions);
    return card;
  }

  // The folder icon of the home view, reused on the cards.
  const folderIcon = () =>
    document.querySelector('#home [data-native="folder"] .icon').cloneNode(true);

  function markSelectedCard() {
    for (const card of catalogList.querySelectorAll(".featured-map")) {
      const selected = card.dataset.map === state.selectedId;
      card.classList.toggle("selected", selected);
      card.querySelector(".map-pick").setAttribute("aria-pressed", String(selected));
    }
  }

  function chooseMap(map, showHome) {
    state.selectedId = map.id;
    storeSelection(map.id);
    markSelectedCard();
    renderHome();
    if (showHome) showView("home");
  }

  function askToRemove(map) {
    const dialog = byId("remove-map");
    byId("remove-map-title").textContent = `Удалить «${map.name}»?`;
    dialog.returnValue = "";
    dialog.addEventListener(
      "close",
      () => {
        if (dialog.returnValue === "delete") runCatalogAction("delete", map);
      },
      { once: true },
    );
    dialog.showModal();
  }

  function onCatalogClick(event) {
    const button = event.target.closest("button");
    if (!button) return;
    if (button.dataset.worldFolder !== undefined) {
      const map = findMap(button.dataset.worldFolder);
      if (map) sendNative(`world-folder:${map.id}:${map.sha256}`);
      return;
    }
    const map = findMap(button.dataset.selectMap ?? button.dataset.mapId);
    if (!map) return;
    if (button.dataset.selectMap !== undefined) chooseMap(map, true);
    else if (button.dataset.mapAction === "delete") askToRemove(map);
    else runCatalogAction(button.dataset.mapAction, map);
  }

  async function runCatalogAction(action, map) {
    if (state.catalogBusy) return;
    state.catalogBusy = true;
    state.localError = "";
    chooseMap(map, action !== "delete");
    renderCatalogBusy();
    try {
      await apiRequest(`/api/desktop/catalog/${action}`, { id: map.id });
      state.tracking = true;
      await refreshStatus();
    } catch (error) {
      state.localError = error.message;
      showMessage(mapsActivity, error.message, true);
    } finally {
      state.catalogBusy = false;
      renderHome();
      renderCatalogBusy();
    }
  }

  function renderCatalogBusy() {
    const activity = currentActivity();
    const locked = BUSY_STATES.has(activity.state) || state.catalogBusy;
    for (const button of catalogList.querySelectorAll("[data-map-action]")) {
      setDisabled(button, locked);
    }
    if (!state.tracking || state.status === null) return;

    const download = activity.download;
    const text = download ? `${activity.message} · ${sizeText(download)}` : activity.message;
    showMessage(mapsActivity, text, activity.state === "error");
    if (mapsProgress.value !== activity.progress) mapsProgress.value = activity.progress;
    setHidden(mapsProgress, !WORKING_STATES.has(activity.state));
    if (!BUSY_STATES.has(activity.state)) {
      state.tracking = false;
      loadCatalog(false);
    }
  }


  // ---------------------------------------------------------------- navigation

  function showView(page) {
    for (const view of document.querySelectorAll(".view")) view.hidden = view.id !== page;
    for (const button of document.querySelectorAll("[data-page]")) {
      if (button.dataset.page === page) button.setAttribute("aria-current", "page");
      else button.removeAttribute("aria-current");
    }
    if (page === "maps") loadCatalog(true);
  }

  async function runPrimaryAction() {
    if (state.nickname === null) {
      openAuthDialog("register");
      return;
    }
    const map = selectedMap();
    if (map) {
      runCatalogAction(mapAction(map).action, map);
      return;
    }
    if (state.status === null || state.status.managed === true) {
      showView("maps");
      return;
    }
    state.localError = "";
    primaryButton.disabled = true;
    try {
      await apiRequest(state.status.build ? "/api/desktop/play" : "/api/desktop/install", {});
      await refreshStatus();
    } catch (error) {
      state.localError = error.message;
      renderHome();
    }
  }

  // ---------------------------------------------------------------- settings

  const formatMemory = (megabytes) => `${memoryNumber.format(megabytes / 1024)} ГБ`;

  function initMemorySettings(settings, maxMemory, dataDirectory) {
    if (typeof dataDirectory === "string") byId("data-directory").textContent = dataDirectory;
    const memory = isObject(settings) ? settings.memory : undefined;
    if (Number.isFinite(maxMemory)) {
      memorySlider.max = String(maxMemory);
      byId("memory-max").textContent = formatMemory(maxMemory);
    }
    const stepFits = maxMemory % 256 === 0 && memory % 256 === 0;
    memorySlider.step = stepFits ? "256" : "1";
    if (Number.isFinite(memory)) memorySlider.value = String(memory);

    const presets = [2, 4, 6, 8, 12, 16]
      .map((gigabytes) => 1024 * gigabytes)
      .filter((megabytes) => megabytes <= maxMemory)
      .map((megabytes) => {
        const button = element("button", "memory-preset", formatMemory(megabytes));
        button.type = "button";
        button.dataset.memory = String(megabytes);
        button.addEventListener("click", () => {
          memorySlider.value = String(megabytes);
          renderMemorySlider();
        });
        return button;
      });
    memoryPresets.replaceChildren(...presets);
    renderMemorySlider();
  }

  function renderMemorySlider() {
    const value = Number(memorySlider.value);
    const min = Number(memorySlider.min);
    const max = Number(memorySlider.max);
    const text = formatMemory(value);
    byId("memory-value").textContent = text;
    memorySlider.setAttribute("aria-valuetext", text);
    memorySlider.style.setProperty("--memory-fill", `${(100 * (value - min)) / Math.max(1, max - min)}%`);
    for (const preset of memoryPresets.children) {
      preset.setAttribute("aria-pressed", String(Number(preset.dataset.memory) === value));
    }
  }

  async function saveSettings(event) {
    event.preventDefault();
    const save = byId("settings-form").querySelector('button[type="submit"]');
    save.disabled = true;
    showMessage(settingsMessage, "");
    try {
      await apiRequest("/api/desktop/settings", { memory: Number(memorySlider.value) });
      await refreshStatus();
      showMessage(settingsMessage, "Настройки сохранены.");
    } catch (error) {
      showMessage(settingsMessage, error.message, true);
    } finally {
      save.disabled = false;
    }
  }

  // ---------------------------------------------------------------- profile card

  function showDate(time, seconds) {
    const date = new Date(Number.isFinite(seconds) ? seconds * 1000 : NaN);
    if (Number.isNaN(date.getTime())) {
      time.textContent = "Нет данных";
      time.removeAttribute("datetime");
      return;
    }
    time.dateTime = date.toISOString();
    time.textContent = dateTime.format(date);
  }

  function clearCanvas(canvas) {
    canvas.getContext("2d")?.clearRect(0, 0, canvas.width, canvas.height);
  }

  async function openProfileCard() {
    const nickname = state.nickname;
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
    if (!playerCard.open) playerCard.showModal();

    const stillShown = () => state.nickname === nickname && playerCard.open;
    try {
      const profile = await apiRequest("/api/desktop/profile");
      const summary = isObject(profile) ? profile : {};
      const [skin, cape] = await Promise.all([
        fetchTexture("skin"),
        summary.cape ? fetchTexture("cape") : null,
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


  // ---------------------------------------------------------------- start-up

  function wireLauncher() {
    // While the shell is hidden the gate is the page: Escape must not close it.
    authDialog.addEventListener("cancel", (event) => {
      if (shell.hidden) event.preventDefault();
    });
    byId("close-dialog").addEventListener("click", () => authDialog.close());

    for (const button of document.querySelectorAll("[data-page]")) {
      button.addEventListener("click", () => showView(button.dataset.page));
    }
    for (const button of document.querySelectorAll("[data-native]")) {
      button.addEventListener("click", () => {
        const command = button.dataset.native;
        const map = selectedMap();
        if (command === "folder" && map?.installed) {
          sendNative(`map-folder:${map.id}:${map.sha256}`);
        } else {
          sendNative(command);
        }
      });
    }
    const titlebar = byId("titlebar");
    titlebar.addEventListener("mousedown", (event) => {
      if (event.button === 0 && !event.target.closest("button")) sendNative("drag");
    });
    titlebar.addEventListener("dblclick", (event) => {
      if (!event.target.closest("button")) sendNative("maximize");
    });
    primaryButton.addEventListener("click", runPrimaryAction);

    catalogList.addEventListener("click", onCatalogClick);
    for (const button of document.querySelectorAll("[data-category]")) {
      button.addEventListener("click", () => {
        state.category = button.dataset.category;
        renderCatalog();
      });
    }
    mapSearch.addEventListener("input", renderCatalog);

    memorySlider.addEventListener("input", renderMemorySlider);
    byId("settings-form").addEventListener("submit", saveSettings);

    byId("profile").addEventListener("click", openProfileCard);
    byId("player-close").addEventListener("click", () => playerCard.close());
    byId("player-logout").addEventListener("click", signOut);
  }

  if (onLauncher) wireLauncher();
  renderAuth();
  checkSession();
})();
