"""Excerpts of talks labelled by hand: ten that make a clip (a story, a surprising fact, a
strong point) and ten that do not (housekeeping, logistics, filler). The benchmark asks how
often a ranking puts a good one above a poor one."""

CLIP_WORTHY = [
    "I was fired on a Tuesday. By Friday I had started the company that now employs three thousand people, and the one thing I learned is that nobody is coming to save you.",
    "We gave the surgeons one extra hour of sleep. Their error rate fell by forty percent. No drug, no device, no training programme has ever come close to that.",
    "My grandmother could not read, yet she ran the biggest market stall in the town for fifty years, and she never once got the change wrong.",
    "The bridge was built to last twenty years. It has now stood for two hundred, because the builders used lime mortar that heals its own cracks when it rains.",
    "Here is the secret nobody tells you about saving money: the amount matters far less than the habit. Start with one euro a day and you will never stop.",
    "When the flood came, the whole village climbed onto the church roof, and the bell ringer rang the bell for two days until the helicopters found them.",
    "Octopuses have three hearts and blue blood, and each of their eight arms can taste what it touches before the brain even knows.",
    "The cheapest fix turned out to be the best one. We simply asked the nurses what they needed, and they told us in five minutes what consultants missed in a year.",
    "If you remember one thing from tonight, remember this: the people who change the world are rarely the smartest in the room. They are the ones who do not quit.",
    "In nineteen sixty nine a computer with less memory than a calculator landed two men on the moon, and it rebooted itself twice on the way down.",
]
NOT_CLIP_WORTHY = [
    "Okay, can everyone hear me at the back? Is the microphone on? Good. Let us wait a minute for the people still coming in from the hall.",
    "So that was item four on the agenda. Item five is the minutes of the last meeting, which were circulated by email and I think approved.",
    "Let me just find the next slide. No, that is the wrong one. Sorry, the clicker is not working. Can someone at the back press the arrow key?",
    "Right, we have about ten minutes left, so I will go quickly through the remaining points and then take a few questions if there is time.",
    "Thank you to our sponsors, and to the organisers, and to the catering team, and to everyone who helped set up the chairs this morning.",
    "The parking validation is at the front desk. Please remember to take your badge with you, and the wifi password is on the back of it.",
    "Um, yes, so, as I was saying, um, the thing, the, the point I wanted to make was, well, I will come back to that later.",
    "We will have a short break now. Coffee is in the next room. Please be back in fifteen minutes, we will start again at eleven sharp.",
    "I am going to share my screen now. Can you see it? Is it showing the spreadsheet? Let me make it bigger. Is that better for everyone?",
    "So next week we will continue with chapter seven. Please read pages one hundred to one hundred and twenty before the session.",
]
