// The sign-in block of both pages: modes, field checks, the nickname filter, the
// submit flows and the start-up session check.
import { test } from "node:test";
import assert from "node:assert/strict";
import { loadPage, reply, deferred, settle, TOKEN } from "./page-harness.mjs";

const SIGNED_OUT = { "GET /api/session": reply({ nickname: null }) };

async function signedOutLauncher(routes = {}) {
  const page = loadPage({ routes: { ...SIGNED_OUT, ...routes } });
  await settle();
  return page;
}

function shownFields(page) {
  return [...page.document.querySelectorAll("[data-auth-field]")]
    .filter((block) => !block.hidden)
    .map((block) => block.dataset.authField);
}

function enabledNames(page) {
  return [...page.document.querySelectorAll("#auth-form input")]
    .filter((input) => !input.disabled)
    .map((input) => input.name);
}

// Walks to a mode the way a player does.
async function reachMode(page, mode) {
  const { $, click, submit } = page;
  if (mode === "login") return;
  if (mode === "forgot") return click($("forgot-password"));
  click('[data-auth-mode="register"]');
  if (mode === "register") return;
  if (mode === "verify") {
    fillAndSubmit(page, { nickname: "Steve", email: "s@e.ru", password: "12345678", confirm_password: "12345678" });
    await settle();
    return;
  }
  click($("forgot-password"));
  fillAndSubmit(page, { email: "s@e.ru" });
  await settle();
  assert.equal(mode, "reset");
}

function fillAndSubmit(page, values) {
  for (const [name, value] of Object.entries(values)) {
    page.document.querySelector(`#auth-form [name="${name}"]`).value = value;
  }
  page.submit(page.$("auth-form"));
}

test("each sign-in mode shows its own title, fields and links", async (t) => {
  const cases = [
    {
      mode: "login",
      title: "Войти в профиль",
      description: "Один аккаунт для лаунчера и сайта.",
      submit: "Войти",
      fields: ["nickname", "password"],
      passwordLabel: "Пароль",
      autocomplete: "current-password",
      minLength: -1,
      links: { forgot: true, back: false },
      pressed: "login",
    },
    {
      mode: "register",
      title: "Создать профиль",
      description: "Один аккаунт для лаунчера и сайта.",
      submit: "Получить код",
      fields: ["nickname", "email", "password", "confirm_password"],
      passwordLabel: "Пароль",
      autocomplete: "new-password",
      minLength: 8,
      links: { forgot: false, back: false },
      pressed: "register",
    },
    {
      mode: "verify",
      title: "Подтверди почту",
      description: "Введи шестизначный код из письма. Он действует 10 минут.",
      submit: "Подтвердить и войти",
      fields: ["code"],
      passwordLabel: "Пароль",
      autocomplete: "new-password",
      minLength: 8,
      links: { forgot: false, back: true },
      pressed: "register",
    },
    {
      mode: "forgot",
      title: "Восстановление пароля",
      description: "Введи почту, которую указал при регистрации.",
      submit: "Получить код",
      fields: ["email"],
      passwordLabel: "Пароль",
      autocomplete: "new-password",
      minLength: 8,
      links: { forgot: false, back: true },
      pressed: null,
    },
    {
      mode: "reset",
      title: "Задать новый пароль",
      description: "Если адрес привязан к профилю, код придёт на эту почту.",
      submit: "Сохранить пароль",
      fields: ["code", "password", "confirm_password"],
      passwordLabel: "Новый пароль",
      autocomplete: "new-password",
      minLength: 8,
      links: { forgot: false, back: true },
      pressed: null,
    },
  ];
  for (const expected of cases) {
    await t.test(expected.mode, async () => {
      const page = await signedOutLauncher({
        "POST /api/register": reply({ challenge: "c-register" }),
        "POST /api/password/forgot": reply({ challenge: "c-forgot" }),
      });
      await reachMode(page, expected.mode);
      const { $, document } = page;
      assert.equal($("auth-title").textContent, expected.title);
      assert.equal($("auth-description").textContent, expected.description);
      assert.equal($("auth-submit").textContent, expected.submit);
      assert.deepEqual(shownFields(page), expected.fields);
      assert.deepEqual(enabledNames(page), expected.fields);
      assert.equal($("password-label").textContent, expected.passwordLabel);
      assert.equal($("password").autocomplete, expected.autocomplete);
      assert.equal($("password").minLength, expected.minLength);
      assert.equal($("nickname-hint").hidden, expected.mode !== "register");
      assert.equal($("forgot-password").hidden, !expected.links.forgot);
      assert.equal($("auth-back").hidden, !expected.links.back);
      const pressed = [...document.querySelectorAll('[data-auth-mode][aria-pressed="true"]')];
      assert.deepEqual(pressed.map((b) => b.dataset.authMode), expected.pressed ? [expected.pressed] : []);
    });
  }
});

test("field checks give the first failing rule's message", async (t) => {
  const example = "Проверь адрес. Например, nick@example.com";
  const cases = [
    { mode: "login", values: { nickname: "", password: "" }, errors: { nickname: "Введи игровой ник.", password: "Введи пароль." } },
    { mode: "login", values: { nickname: "ab", password: "x" }, errors: { nickname: "От 3 до 16 символов: A–Z, цифры и _." } },
    { mode: "login", values: { nickname: "Steve", password: "abc" }, errors: {} },
    { mode: "register", values: { nickname: "Steve", email: "  ", password: "abc", confirm_password: "abd" }, errors: { email: "Введи электронную почту.", password: "В пароле должно быть хотя бы 8 символов.", confirm_password: "Пароли не совпадают." } },
    { mode: "register", values: { nickname: "Steve", email: "steve1@mail2.ru", password: "12345678", confirm_password: "" }, errors: { confirm_password: "Введи пароль ещё раз." } },
    { mode: "register", values: { nickname: "Steve", email: "ste ve@mail.ru", password: "😀😀😀😀😀😀😀😀", confirm_password: "😀😀😀😀😀😀😀😀" }, errors: { email: example } },
    { mode: "register", values: { nickname: "Steve", email: "steve@ma@il.ru", password: "😀😀😀😀😀😀😀", confirm_password: "😀😀😀😀😀😀😀" }, errors: { email: example, password: "В пароле должно быть хотя бы 8 символов." } },
    { mode: "register", values: { nickname: "Steve", email: "steve@mailru", password: "12345678", confirm_password: "12345678" }, errors: { email: example } },
    { mode: "forgot", values: { email: "steve@mail.ru" }, errors: {} },
    { mode: "verify", values: { code: "12345" }, errors: { code: "Введи шесть цифр из письма." } },
    { mode: "verify", values: { code: "12a456" }, errors: { code: "Введи шесть цифр из письма." } },
    { mode: "reset", values: { code: "123456", password: "short", confirm_password: "short" }, errors: { password: "В пароле должно быть хотя бы 8 символов." } },
  ];
  for (const { mode, values, errors } of cases) {
    await t.test(`${mode} ${JSON.stringify(values)}`, async () => {
      const page = await signedOutLauncher({
        "POST /api/register": reply({ challenge: "c" }),
        "POST /api/password/forgot": reply({ challenge: "c" }),
        "POST /api/login": reply({ error: "Неверный ник или пароль." }, 401),
      });
      await reachMode(page, mode);
      const before = page.requests.length;
      fillAndSubmit(page, values);
      await settle();
      const { $, document } = page;
      const shown = {};
      for (const input of document.querySelectorAll("#auth-form input:not(:disabled)")) {
        const line = $(`${input.id}-error`);
        if (!line.hidden) {
          shown[input.name] = line.textContent;
          assert.equal(input.getAttribute("aria-invalid"), "true");
          assert.ok(line.classList.contains("error"));
        }
      }
      assert.deepEqual(shown, errors);
      const sent = page.requests.length > before;
      assert.equal(sent, Object.keys(errors).length === 0, "a request goes out only for a valid form");
      if (Object.keys(errors).length > 0) {
        const firstInvalid = document.querySelector('#auth-form input[aria-invalid="true"]');
        assert.equal(document.activeElement, firstInvalid);
      }
    });
  }
});

test("the nickname filter drops other characters and keeps the caret in place", async (t) => {
  const cases = [
    { typed: "ab-c", caret: 4, value: "abc", caretAfter: 3, message: true },
    { typed: "a-bc", caret: 2, value: "abc", caretAfter: 1, message: true },
    { typed: "Ник_1x", caret: 6, value: "_1x", caretAfter: 3, message: true },
    { typed: "Steve_07", caret: 8, value: "Steve_07", caretAfter: 8, message: false },
  ];
  for (const { typed, caret, value, caretAfter, message } of cases) {
    await t.test(typed, async () => {
      const page = await signedOutLauncher();
      const input = page.$("nickname");
      page.type(input, typed, caret);
      assert.equal(input.value, value);
      assert.equal(input.selectionStart, caretAfter);
      const line = page.$("nickname-error");
      assert.equal(line.hidden, !message);
      if (message) assert.equal(line.textContent, "Можно вводить только латинские буквы, цифры и _.");
    });
  }
  await t.test("the field holds at most 16 characters", async () => {
    const page = await signedOutLauncher();
    assert.equal(page.$("nickname").maxLength, 16);
  });
});

test("a field marked invalid is checked again while typing", async () => {
  const page = await signedOutLauncher();
  page.click('[data-auth-mode="register"]');
  fillAndSubmit(page, { nickname: "Steve", email: "s@e.ru", password: "12345678", confirm_password: "1234567" });
  const { $ } = page;
  assert.equal($("confirm-password-error").textContent, "Пароли не совпадают.");
  page.type($("password"), "1234567");
  assert.equal($("confirm-password-error").hidden, true, "the confirmation follows the password");
  assert.equal($("confirm-password").hasAttribute("aria-invalid"), false);
  page.type($("nickname"), "St");
  assert.equal($("nickname-error").hidden, true, "a valid field is not checked while typing");
});

test("the show-password button toggles, and every mode switch hides the password again", async () => {
  const page = await signedOutLauncher();
  const { $ } = page;
  page.click($("reveal-password"));
  assert.equal($("password").type, "text");
  assert.equal($("reveal-password").getAttribute("aria-pressed"), "true");
  assert.equal($("reveal-password").getAttribute("aria-label"), "Скрыть пароль");
  page.click('[data-auth-mode="register"]');
  assert.equal($("password").type, "password");
  assert.equal($("reveal-password").getAttribute("aria-label"), "Показать пароль");
});

test("registration goes through the e-mail code and signs in", async () => {
  const page = await signedOutLauncher({
    "POST /api/register": reply({ challenge: "challenge-1" }),
    "POST /api/register/verify": reply({ nickname: "Steve" }),
    "GET /api/desktop/status": reply({ activity: { state: "idle", message: "", progress: 0 } }),
    "GET /api/desktop/catalog": reply({ maps: [] }),
  });
  const { $, document } = page;
  page.click('[data-auth-mode="register"]');
  fillAndSubmit(page, { nickname: "Steve", email: "steve@mail.ru", password: "12345678", confirm_password: "12345678" });
  await settle();
  const [register] = page.requestsTo("POST", "/api/register");
  assert.deepEqual(register.body, { nickname: "Steve", email: "steve@mail.ru", password: "12345678", confirm_password: "12345678" });
  assert.equal(register.headers["Content-Type"], "application/json");
  assert.equal(register.headers["X-Corvantis"], TOKEN);
  assert.equal($("auth-title").textContent, "Подтверди почту");
  assert.equal(document.activeElement, $("auth-code"));
  assert.equal($("nickname").value, "", "the form is reset after a reply");

  fillAndSubmit(page, { code: "123456" });
  await settle();
  const [verify] = page.requestsTo("POST", "/api/register/verify");
  assert.deepEqual(verify.body, { code: "123456", challenge: "challenge-1" });
  assert.equal($("launcher-shell").hidden, false);
  assert.equal($("auth").open, false);
});

test("password recovery ends in login with a note", async () => {
  const page = await signedOutLauncher({
    "POST /api/password/forgot": reply({ challenge: "reset-1" }),
    "POST /api/password/reset": reply({ reset: true }),
  });
  const { $, document } = page;
  page.click($("forgot-password"));
  assert.equal(document.activeElement, $("email"));
  fillAndSubmit(page, { email: "steve@mail.ru" });
  await settle();
  assert.deepEqual(page.requestsTo("POST", "/api/password/forgot")[0].body, { email: "steve@mail.ru" });
  fillAndSubmit(page, { code: "654321", password: "new-password", confirm_password: "new-password" });
  await settle();
  assert.deepEqual(page.requestsTo("POST", "/api/password/reset")[0].body, {
    code: "654321",
    password: "new-password",
    confirm_password: "new-password",
    challenge: "reset-1",
  });
  assert.equal($("auth-title").textContent, "Войти в профиль");
  assert.equal($("auth-note").hidden, false);
  assert.equal($("auth-note").textContent, "Пароль обновлён. Войди с новым паролем.");
  assert.equal(document.activeElement, $("nickname"));
});

test("going back to login forgets the challenge", async () => {
  const page = await signedOutLauncher({
    "POST /api/register": (request) => reply({ challenge: `c-${request.body.nickname}` }),
    "POST /api/register/verify": reply({ error: "Код неверен." }, 400),
  });
  const { $ } = page;
  page.click('[data-auth-mode="register"]');
  fillAndSubmit(page, { nickname: "First", email: "s@e.ru", password: "12345678", confirm_password: "12345678" });
  await settle();
  page.click($("auth-back"));
  assert.equal($("auth-title").textContent, "Войти в профиль");
  page.click('[data-auth-mode="register"]');
  assert.deepEqual(shownFields(page), ["nickname", "email", "password", "confirm_password"]);
  fillAndSubmit(page, { nickname: "Second", email: "s@e.ru", password: "12345678", confirm_password: "12345678" });
  await settle();
  fillAndSubmit(page, { code: "111111" });
  await settle();
  assert.deepEqual(page.requestsTo("POST", "/api/register/verify").map((r) => r.body.challenge), ["c-Second"]);
  assert.equal($("auth-error").textContent, "Код неверен.");
});

test("failed and incomplete replies show their message under the form", async (t) => {
  const cases = [
    { name: "the service's error", answer: reply({ error: "Неверный ник или пароль." }, 401), message: "Неверный ник или пароль." },
    { name: "an error without text", answer: reply({ error: "" }, 503), message: "Запрос не удался." },
    { name: "a reply without any known member", answer: reply({ ok: true }), message: "Сервер вернул неполный ответ." },
    { name: "a challenge in login", answer: reply({ challenge: "x" }), message: "Сервер вернул неполный ответ." },
  ];
  for (const { name, answer, message } of cases) {
    await t.test(name, async () => {
      const page = await signedOutLauncher({ "POST /api/login": answer });
      fillAndSubmit(page, { nickname: "Steve", password: "secret" });
      await settle();
      const { $ } = page;
      assert.equal($("auth-error").hidden, false);
      assert.equal($("auth-error").textContent, message);
      assert.equal($("auth-submit").disabled, false);
      assert.equal($("auth-submit").classList.contains("busy"), false);
    });
  }
  await t.test("a reply that is not JSON", async () => {
    const page = await signedOutLauncher({ "POST /api/login": { status: 502, raw: "<html>" } });
    fillAndSubmit(page, { nickname: "Steve", password: "secret" });
    await settle();
    assert.match(page.$("auth-error").textContent, /JSON/);
  });
});

test("the submit button is busy during the request, and a late reply for another mode is dropped", async (t) => {
  const lateReplies = [
    { name: "an error", answer: reply({ error: "Неверный ник или пароль." }, 401) },
    { name: "a sign-in", answer: reply({ nickname: "Steve" }) },
  ];
  for (const { name, answer } of lateReplies) {
    await t.test(name, async () => {
      const pending = deferred();
      const page = await signedOutLauncher({ "POST /api/login": () => pending.promise });
      const { $ } = page;
      fillAndSubmit(page, { nickname: "Steve", password: "secret" });
      await settle();
      assert.equal($("auth-submit").disabled, true);
      assert.equal($("auth-submit").classList.contains("busy"), true);
      fillAndSubmit(page, { nickname: "Steve", password: "secret" });
      assert.equal(page.requestsTo("POST", "/api/login").length, 1, "a busy button ignores a submit");

      page.click('[data-auth-mode="register"]');
      $("email").value = "typed@while.waiting";
      pending.resolve(answer);
      await settle();
      assert.equal($("auth-error").hidden, true);
      assert.equal($("launcher-shell").hidden, true);
      assert.equal($("email").value, "typed@while.waiting", "the form of the new mode is kept");
      assert.equal($("auth-submit").disabled, false);
    });
  }
});

test("the launcher's submit button waits for the session check, even a failed one", async (t) => {
  for (const answer of [reply({ nickname: null }), reply({ error: "Сайт недоступен." }, 503)]) {
    await t.test(`session reply ${answer.status}`, async () => {
      const pending = deferred();
      const page = loadPage({ routes: { "GET /api/session": () => pending.promise } });
      await settle();
      assert.equal(page.$("auth-submit").disabled, true);
      pending.resolve(answer);
      await settle();
      assert.equal(page.$("auth-submit").disabled, false);
      assert.equal(page.$("auth-error").hidden, answer.status === 200);
      if (answer.status !== 200) assert.equal(page.$("auth-error").textContent, "Сайт недоступен.");
    });
  }
});

test("the site page starts in the mode of its address and switches the address", async (t) => {
  const cases = [
    { path: "/", title: "Создать профиль", switchText: "Уже есть профиль? Войти", after: "/login" },
    { path: "/register", title: "Создать профиль", switchText: "Уже есть профиль? Войти", after: "/login" },
    { path: "/login", title: "Войти в профиль", switchText: "Создать новый профиль", after: "/register" },
  ];
  for (const { path, title, switchText, after } of cases) {
    await t.test(path, async () => {
      const page = loadPage({ page: "site", path, routes: SIGNED_OUT });
      await settle();
      const { $, window, document } = page;
      assert.equal($("auth-title").textContent, title);
      assert.equal($("switch-auth").textContent, switchText);
      assert.equal($("auth-submit").disabled, false);
      assert.equal(window.location.pathname, path, "the address changes only with a mode switch");
      page.click($("switch-auth"));
      assert.equal(window.location.pathname, after);
      assert.equal(document.activeElement, $("nickname"));
      page.click($("forgot-password"));
      assert.equal($("switch-auth").hidden, true);
      assert.equal(window.location.pathname, after, "forgot keeps the address");
    });
  }
});

test("the site page sends no token and leaves for the account page with a session", async () => {
  const page = loadPage({ page: "site", routes: { "GET /api/session": reply({ nickname: "Steve" }) } });
  await settle();
  assert.equal(page.requests[0].headers["X-Corvantis"], undefined);
  assert.equal(page.navigations.length, 1, "the page navigates away");
});

test("a sign-in on the site page leaves for the account page as the form stands", async () => {
  const page = loadPage({
    page: "site",
    path: "/login",
    routes: { ...SIGNED_OUT, "POST /api/login": reply({ nickname: "Steve" }) },
  });
  await settle();
  fillAndSubmit(page, { nickname: "Steve", password: "secret" });
  await settle();
  assert.equal(page.navigations.length, 1, "the page navigates away");
  assert.equal(page.$("auth-title").textContent, "Войти в профиль");
  assert.equal(page.$("auth-form").hidden, false);
});

test("a session found at start-up opens the shell without the gate", async () => {
  const page = loadPage({
    routes: {
      "GET /api/session": reply({ nickname: "Steve" }),
      "GET /api/desktop/status": reply({ activity: { state: "idle", message: "", progress: 0 } }),
      "GET /api/desktop/catalog": reply({ maps: [] }),
    },
  });
  await settle();
  const { $ } = page;
  assert.equal($("launcher-shell").hidden, false);
  assert.equal($("launcher-shell").classList.contains("shell-enter"), false);
  assert.equal($("auth").open, false);
  assert.equal($("auth").classList.contains("auth-gate"), false);
  assert.equal($("auth-title").textContent, "Steve");
  assert.equal($("auth-description").textContent, "Вы вошли в профиль.");
  assert.equal($("auth-form").hidden, true);
  assert.equal($("logout").hidden, false);
});
