// WebDriver's locators, key codes and conditions for scripts outside e2e/ (the benchmarks),
// which cannot resolve e2e's own selenium-webdriver install by name.
export { By, Key, until } from "selenium-webdriver";
