// The sign-in block's rules, apart from the page: the five modes, the field
// checks, the nickname filter and the readers of the service's replies.
import { isObject } from "./request.js";

export const AUTH_MODES = {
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
const EMAIL_EXAMPLE = "nick@example.com";
// Shown when the nickname filter dropped something.
export const NICKNAME_FILTERED = "Можно вводить только латинские буквы, цифры и _.";

const NICKNAME = /^[A-Za-z0-9_]{3,16}$/;
const NOT_NICKNAME_CHARACTER = /[^A-Za-z0-9_]/g;
const EMAIL_SHAPE = /^[^@\s]+@[^@\s]+\.[^@\s]+$/;

// Login on the launcher page and at "/login", registration elsewhere.
export const initialMode = (onLauncher, path) => (onLauncher || path === "/login" ? "login" : "register");

/**
 * The first failing rule's message for one field's value, or "" when it is valid.
 * `mode` is the sign-in mode, `password` the password field's value and
 * `typeMismatch` the browser's own e-mail check.
 */
export function validateField(name, value, { mode, password = "", typeMismatch = false }) {
  switch (name) {
    case "nickname":
      if (value === "") return "Введи игровой ник.";
      if (!NICKNAME.test(value)) return "От 3 до 16 символов: A–Z, цифры и _.";
      return "";
    case "email":
      if (value.trim() === "") return "Введи электронную почту.";
      if (typeMismatch || !EMAIL_SHAPE.test(value)) return `Проверь адрес. Например, ${EMAIL_EXAMPLE}`;
      return "";
    case "password":
      if (value === "") return "Введи пароль.";
      if (mode !== "login" && Array.from(value).length < 8) {
        return "В пароле должно быть хотя бы 8 символов.";
      }
      return "";
    case "confirm_password":
      if (value === "") return "Введи пароль ещё раз.";
      if (value !== password) return "Пароли не совпадают.";
      return "";
    case "code":
      return /^[0-9]{6}$/.test(value) ? "" : "Введи шесть цифр из письма.";
    default:
      return "";
  }
}

// `value` with only A–Z, a–z, 0–9 and _ kept and the caret after the kept
// characters that stood before it; null when nothing had to go.
export function keepNicknameCharacters(value, caret) {
  const kept = value.replace(NOT_NICKNAME_CHARACTER, "");
  if (kept === value) return null;
  return { value: kept, caret: value.slice(0, caret).replace(NOT_NICKNAME_CHARACTER, "").length };
}

// What a successful reply to the form of `mode` asks for, by its members in this
// order: the next step with its challenge, login after a new password, or the
// signed-in nickname; null for a reply with none of them.
export function readAuthReply(mode, reply) {
  const next = NEXT_MODE_AFTER_CHALLENGE[mode];
  if (!isObject(reply)) return null;
  if (typeof reply.challenge === "string" && next) return { next, challenge: reply.challenge };
  if (reply.reset === true) return { reset: true };
  if (typeof reply.nickname === "string" && reply.nickname !== "") return { nickname: reply.nickname };
  return null;
}

// The nickname of a session reply, or null without a session.
export function sessionNickname(reply) {
  const nickname = isObject(reply) ? reply.nickname : null;
  return typeof nickname === "string" && nickname !== "" ? nickname : null;
}
